#!/usr/bin/env bash
# Fails when an #include "..." runs against the layers: each folder may include only the folders
# below it. Usage: tools/check_layers.sh [source-root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# folder -> the project folders (or single headers) its files may include. The tools and the
# benchmarks stand beside the program; each folder of tests may include what its layer may,
# itself, and the helpers of tests/support/, which bring their own layers' includes.
declare -A allowed=(
  [core]="core/"
  [market]="core/ market/"
  [platform]="platform/"
  [tui]="tui/ platform/ core/real6.h core/real6_text.h"
  [game]="game/ tui/ platform/ market/ core/"
  [lab]="lab/ market/ core/"
  [web]="web/ game/ platform/"
  [python]="python/ lab/ market/ core/"
  [tools]="tools/ game/ tui/ platform/ market/ core/ tests/support/"
  [bench]="bench/ lab/ market/ core/ tests/support/"
  [tests/support]="tests/support/ platform/ market/ core/"
  [tests/model]="tests/model/ tests/support/ market/ core/"
  [tests/platform]="tests/platform/ tests/support/ platform/"
  [tests/tui]="tests/tui/ tests/support/ tui/ platform/ core/real6.h core/real6_text.h"
  [tests/game]="tests/game/ tests/support/ game/ tui/ platform/ market/ core/"
  [tests/lab]="tests/lab/ tests/support/ lab/ game/ tui/ platform/ market/ core/"
  [tests/fuzz]="tests/fuzz/ tests/support/ lab/ game/ tui/ platform/ market/ core/"
  [tests/web]="tests/web/ tests/support/ game/ platform/ core/"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    included="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${rest#*:}")"
    ok=0
    for prefix in ${allowed[$folder]}; do
      case "$included" in "$prefix"*) ok=1 ;; esac
    done
    if [ "$ok" -eq 0 ]; then
      echo "$file:$line: $folder/ may not include \"$included\""
      status=1
    fi
  done < <(grep -rn -E '^\s*#\s*include\s+"' --include='*.h' --include='*.cpp' "$folder" || true)
done
if [ -f main.cpp ]; then
  while IFS= read -r hit; do
    case "$hit" in *'"game/'*|*'"platform/'*) ;; *) echo "main.cpp: may not include ${hit#*#include }"; status=1 ;; esac
  done < <(grep -E '^\s*#\s*include\s+"' main.cpp || true)
fi
[ "$status" -eq 0 ] && echo "layer includes: every include runs downward"
exit "$status"
