#!/usr/bin/env bash
# veloran-lab as a user runs it: a small sweep with every output, a faulty strategy, a missing
# gnuplot and Ctrl+C in the middle of the whole day. Usage: cli_test.sh path/to/veloran-lab
set -euo pipefail
lab="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$dir/good.txt" <<'STRATEGY'
name: three banks
round 1: Banka 300, Automobilka 300, Pivovar 300
STRATEGY
printf 'round 1: Banka 300\nround 2: Bnka 300\n' >"$dir/bad.txt"

"$lab" run "$dir/good.txt" --course every-clock --limit 3000 --above 2000 \
  --json "$dir/out.json" --csv "$dir/out.csv" --plot "$dir/out.svg" >"$dir/run.txt"
grep -q 'the first 3000 clock times of the day, 3000 played' "$dir/run.txt" || fail "summary: $(cat "$dir/run.txt")"
grep -q 'above 2000 points' "$dir/run.txt" || fail "no threshold line"
grep -q '"played": 3000' "$dir/out.json" || fail "json"
[ "$(wc -l <"$dir/out.csv")" -eq 3001 ] || fail "csv rows"
grep -q '^0,00:00:00.00,0,' "$dir/out.csv" || fail "csv first course: $(sed -n 2p "$dir/out.csv")"
grep -q '<svg' "$dir/out.svg" || fail "no picture"

"$lab" run -e 'round 1: Automobilka 300' -e 'round 2: cheapest 2' >"$dir/standard.txt"
grep -q '^Round 2' "$dir/standard.txt" || fail "the standard course round by round"
grep -q 'Total: ' "$dir/standard.txt" || fail "the wave result"

"$lab" compare "$dir/good.txt" "$dir/good.txt" --course random --waves 2000 >"$dir/cmp.txt"
grep -q 'the row strategy ends above the column one' "$dir/cmp.txt" || fail "comparison"

set +e
"$lab" run "$dir/bad.txt" --course random --waves 1000 >"$dir/bad.out" 2>"$dir/bad.err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "a faulty strategy exits with $status"
grep -q "bad.txt:2:10: no enterprise \"Bnka\"" "$dir/bad.err" || fail "error place: $(cat "$dir/bad.err")"
[ ! -s "$dir/bad.out" ] || fail "a faulty strategy played: $(cat "$dir/bad.out")"

set +e
PATH=/nonexistent "$lab" run "$dir/good.txt" --plot "$dir/none.svg" >/dev/null 2>"$dir/plot.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "a plot without gnuplot exits with $status"
grep -q 'needs gnuplot' "$dir/plot.err" || fail "no word of gnuplot: $(cat "$dir/plot.err")"

"$lab" run "$dir/good.txt" --course every-clock >"$dir/int.txt" &
pid=$!
sleep 1
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 130 ] || fail "Ctrl+C exits with $status"
grep -q '^Interrupted: [0-9]* of 8640000 courses played' "$dir/int.txt" || fail "after Ctrl+C: $(head -3 "$dir/int.txt")"
grep -q 'mean, points' "$dir/int.txt" || fail "no figures after Ctrl+C"

"$lab" --help | grep -q 'compare' || fail "help"
echo "veloran-lab command line: all checks passed"
