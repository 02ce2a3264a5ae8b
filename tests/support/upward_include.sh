#!/usr/bin/env bash
# The layer check must fail on a tree where the model includes the game, or the model's tests
# the platform, and name each line.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/game" "$tree/tests/model"
printf '#include "core/real6.h"\n#include "game/game_records.h"\n' > "$tree/core/game_state.h"
printf '#include "market/clear_round.h"\n#include "platform/kit.h"\n' > "$tree/tests/model/kit_test.cpp"
if out="$(bash "$check" "$tree")"; then
  echo "the check passed an upward include"; exit 1
fi
for line in 'core/game_state.h:2: core/ may not include "game/game_records.h"' \
            'tests/model/kit_test.cpp:2: tests/model/ may not include "platform/kit.h"'; do
  grep -qF "$line" <<<"$out" || { echo "$out"; exit 1; }
done
echo "the check names the upward includes: $out"
