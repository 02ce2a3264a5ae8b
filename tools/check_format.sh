#!/usr/bin/env bash
# Fails when a C++ source of the project is not laid out as .clang-format says, naming the files
# and the first lines that drift. Usage: tools/check_format.sh [source-root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
mapfile -t files < <(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
if clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  echo "layout: ${#files[@]} files as .clang-format says"
  exit 0
fi
grep -E '^[^ ].*(error|warning):' "$report" | head -n 20
echo "run: clang-format -i on the files above"
exit 1
