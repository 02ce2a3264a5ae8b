#!/usr/bin/env bash
# veloran-lab as a user runs it: a small sweep with every output, one course round by round, bad
# options and files, a missing gnuplot and Ctrl+C in the middle of the whole day.
# Usage: cli_test.sh path/to/veloran-lab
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
grep -q '"version": "' "$dir/out.json" || fail "json without the version"
[ "$(wc -l <"$dir/out.csv")" -eq 3001 ] || fail "csv rows"
grep -q '^0,00:00:00.00,0,' "$dir/out.csv" || fail "csv first course: $(sed -n 2p "$dir/out.csv")"
grep -q '<svg' "$dir/out.svg" || fail "no picture"

# A sample carries intervals; the rounds go into the CSV, a row an order.
"$lab" run "$dir/good.txt" --course random --waves 400 --seed 9 --above 2000 --csv "$dir/rounds.csv" \
  --rounds >"$dir/sample.txt"
grep -Eq '^  mean, points +[0-9.]+ \[[0-9.]+-[0-9.]+\]$' "$dir/sample.txt" || fail "no interval: $(cat "$dir/sample.txt")"
grep -q '^course,clock,seed,strategy,round,enterprise,' "$dir/rounds.csv" || fail "rounds csv head"
[ "$(grep -c ',three banks,1,' "$dir/rounds.csv")" -eq 1200 ] || fail "three orders of round 1 on 400 courses"

"$lab" run -e 'round 1: Automobilka 300' -e 'round 2: cheapest 2' >"$dir/standard.txt"
grep -q '^Round 2' "$dir/standard.txt" || fail "the standard course round by round"
grep -q 'Total: ' "$dir/standard.txt" || fail "the wave result"

# Any course round by round: by its clock time, or by its number in a sample; the same course.
"$lab" run "$dir/good.txt" --clock 22:20:32.01 >"$dir/clock.txt"
grep -q '^The course of 22:20:32.01 (seed 536942100), round by round:' "$dir/clock.txt" || fail "clock: $(head -3 "$dir/clock.txt")"
"$lab" run "$dir/good.txt" --course random --seed 9 --index 17 >"$dir/index.txt"
k=$(awk -F, '$1 == 17 { print $2; exit }' "$dir/rounds.csv")
grep -q "^The course of $k (seed [0-9]*) (course 17 of the random courses of seed 9), round by round:" "$dir/index.txt" || fail "index: $(head -3 "$dir/index.txt")"
"$lab" run "$dir/good.txt" --clock "$k" | tail -n +3 >"$dir/by_clock.txt"
tail -n +3 "$dir/index.txt" | cmp -s - "$dir/by_clock.txt" || fail "--index and --clock of the same course differ"

"$lab" compare "$dir/good.txt" "$dir/good.txt" --course random --waves 2000 >"$dir/cmp.txt"
grep -q 'the row strategy ends above the column one' "$dir/cmp.txt" || fail "comparison"
grep -q 'A against B: p = 1.0000' "$dir/cmp.txt" || fail "sign test: $(cat "$dir/cmp.txt")"

# Bad input: the message, exit status 2, nothing played (nothing on the standard output).
: >"$dir/empty.txt"
printf '# a comment\n\n' >"$dir/comments.txt"
mkdir "$dir/folder"
bad() {
  local want="$1"
  shift
  set +e
  "$@" >"$dir/bad.out" 2>"$dir/bad.err" </dev/null
  local status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$* exits with $status: $(cat "$dir/bad.err")"
  grep -qF -- "$want" "$dir/bad.err" || fail "$*: $(cat "$dir/bad.err")"
  grep -q 'nothing was played' "$dir/bad.err" || fail "$*: not said that nothing was played"
  [ ! -s "$dir/bad.out" ] || fail "$* played: $(head -3 "$dir/bad.out")"
}
bad "bad.txt:2:10: no enterprise \"Bnka\"" "$lab" run "$dir/bad.txt" --course random --waves 1000
bad "cannot read $dir/folder: Is a directory" "$lab" run "$dir/folder"
bad "cannot read $dir/none.txt: No such file or directory" "$lab" run "$dir/none.txt"
bad "/dev/zero: more than 1 MB" "$lab" run /dev/zero
bad "empty.txt: no rule, so no orders" "$lab" run "$dir/empty.txt"
bad "comments.txt: no rule" "$lab" run "$dir/comments.txt"
bad "<stdin>: no rule" "$lab" run -
bad "-e 2:1:10: no enterprise \"Bnka\"" "$lab" run "$dir/good.txt" -e 'round 2: Banka 300' -e 'round 3: Bnka 300'
bad "--waves takes a whole number from 1 to 8640000, not '100000000000000000000'" \
  "$lab" run "$dir/good.txt" --course random --waves 100000000000000000000
bad "--waves takes a whole number from 1 to 8640000" "$lab" run "$dir/good.txt" --course random --waves 8640001
bad "--threads takes a whole number from 1 to 1024" "$lab" run "$dir/good.txt" --threads 100000
bad "--seed takes a whole number from 0 to 18446744073709551615, not '-1'" \
  "$lab" run "$dir/good.txt" --course random --seed -1
bad "--limit takes a whole number from 1 to 8640000, not '0'" "$lab" run "$dir/good.txt" --course every-clock --limit 0
bad "--limit applies to --course every-clock only" "$lab" run "$dir/good.txt" --course random --limit 5
bad "--waves applies to --course random only" "$lab" run "$dir/good.txt" --course every-clock --waves 5
bad "--seed applies to --course random only" "$lab" run "$dir/good.txt" --seed 3
bad "--index applies to --course random only" "$lab" run "$dir/good.txt" --index 3
bad "--clock takes a clock time HH:MM:SS.CC" "$lab" run "$dir/good.txt" --clock 25:00:00.00
bad "--clock names its own course" "$lab" run "$dir/good.txt" --clock 10:00:00.00 --course random
bad "--rounds adds the rounds to --json or --csv" "$lab" run "$dir/good.txt" --rounds
bad "--json and --csv cannot both go to the standard output" "$lab" run "$dir/good.txt" --json - --csv -
bad "cannot write $dir/folder/x/y.json: No such file or directory" "$lab" run "$dir/good.txt" --json "$dir/folder/x/y.json"
bad "--evaluations takes a whole number from 1 to" "$lab" best --evaluations -5
bad "--seconds takes a number of seconds above 0" "$lab" best --seconds nan
bad "--objective applies to best --course random only" "$lab" best --objective mean
bad "--objective takes mean, above:POINTS or percentile:Q" "$lab" best --course random --objective median
bad "unknown command 'frob': run, compare or best" "$lab" frob
bad "the standard input (-) can be read once only" "$lab" compare - -

# An output that cannot take what is written: status 1, and why.
set +e
"$lab" run "$dir/good.txt" --course random --waves 50 --json /dev/full >/dev/null 2>"$dir/full.err"
status=$?
"$lab" run "$dir/good.txt" --course random --waves 50 >/dev/full 2>"$dir/stdout.err"
stdout_status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'cannot write /dev/full: No space left on device' "$dir/full.err" || fail "json to a full disk: $status $(cat "$dir/full.err")"
[ "$stdout_status" -eq 1 ] && grep -q 'cannot write the standard output' "$dir/stdout.err" || fail "stdout full: $stdout_status"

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

# Ctrl+C in a search prints the best strategy so far, in the language.
"$lab" best --seconds 60 >"$dir/best.txt" &
pid=$!
sleep 1
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 130 ] || fail "Ctrl+C in best exits with $status"
grep -q 'stopped by Ctrl+C' "$dir/best.txt" || fail "best after Ctrl+C: $(cat "$dir/best.txt")"
grep -q '^round [0-9]*: ' "$dir/best.txt" || fail "best printed no strategy"

"$lab" --help | grep -q 'compare' || fail "help"
"$lab" --version | grep -Eq '^veloran-lab [0-9]+\.[0-9]+\.[0-9]+$' || fail "version"
echo "veloran-lab command line: all checks passed"
