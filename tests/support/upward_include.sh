#!/usr/bin/env bash
# The layer check must fail on a tree where the model includes the game, and name the line.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/game"
printf '#include "core/real6.h"\n#include "game/game_records.h"\n' > "$tree/core/game_state.h"
if out="$(bash "$check" "$tree")"; then
  echo "the check passed an upward include"; exit 1
fi
grep -q 'core/game_state.h:2: core/ may not include "game/game_records.h"' <<<"$out" || { echo "$out"; exit 1; }
echo "the check names the upward include: $out"
