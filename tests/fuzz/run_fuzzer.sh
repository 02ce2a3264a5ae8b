#!/usr/bin/env bash
# Builds the key-sequence fuzzer (preset "fuzz") and plays the game with it for a while.
# Usage: tests/fuzz/run_fuzzer.sh [seconds]   (default 60)
# New inputs go to build/fuzz/fuzz-corpus, anything found to build/fuzz/fuzz-findings.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target veloran_game_fuzzer

work=build/fuzz/fuzz-corpus
findings=build/fuzz/fuzz-findings
mkdir -p "$work" "$findings"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The first folder takes the new inputs; the committed seeds are only read. A game needs long
# key sequences to get far, so inputs may be long from the start (-len_control=0).
exec build/fuzz/tests/fuzz/veloran_game_fuzzer \
  -max_total_time="$seconds" -max_len=2048 -len_control=0 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work" tests/fuzz/corpus
