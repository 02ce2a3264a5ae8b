#!/usr/bin/env bash
# Builds a fuzzer (preset "fuzz") and runs it for a while: "game" plays the whole game with
# key sequences, "terminal_keys" feeds raw terminal bytes to the terminal's key reading, "strategy"
# any text to the strategy lab's language.
# Usage: tests/fuzz/run_fuzzer.sh [seconds] [game|terminal_keys|strategy]   (default 60, game)
# New inputs go to build/fuzz/<fuzzer>-corpus, anything found to build/fuzz/<fuzzer>-findings.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
fuzzer="${2:-game}"
case "$fuzzer" in
  # A game needs long key sequences to get far, so inputs may be long from the start.
  game) seeds=tests/fuzz/corpus; options=(-max_len=2048 -len_control=0 -timeout=20) ;;
  terminal_keys) seeds=tests/fuzz/terminal_corpus; options=(-max_len=2048 -timeout=10) ;;
  strategy) seeds=tests/fuzz/strategy_corpus; options=(-max_len=4096 -timeout=10) ;;
  *) echo "unknown fuzzer: $fuzzer" >&2; exit 2 ;;
esac
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target "veloran_${fuzzer}_fuzzer"

work="build/fuzz/${fuzzer}-corpus"
findings="build/fuzz/${fuzzer}-findings"
mkdir -p "$work" "$findings"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The first folder takes the new inputs; the committed seeds are only read.
exec "build/fuzz/tests/fuzz/veloran_${fuzzer}_fuzzer" \
  -max_total_time="$seconds" "${options[@]}" -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work" "$seeds"
