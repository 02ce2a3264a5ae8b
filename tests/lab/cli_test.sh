#!/usr/bin/env bash
# veloran-lab as a user runs it: a small sweep with every output, one course round by round, a
# family swept, shards merged into the very output of the whole, bad options, files and shards,
# a missing gnuplot and Ctrl+C in the middle of the whole day.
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

# A family swept: the ranking, a row a member, a heat map; --sample draws the same members for
# the same seed.
cat >"$dir/family.txt" <<'FAMILY'
name: cheapest $N from round $R
vary N in 1..6
vary R in 1, 2, 3
vary P in 100..500 step 100
where N * P <= 1000
round 1: Banka $P
round $R+: cheapest $N
FAMILY
"$lab" sweep "$dir/family.txt" --course random --waves 600 --top 5 --objective above:2000 \
  --csv "$dir/family.csv" --json "$dir/family.json" --plot "$dir/family.svg" >"$dir/sweep.txt"
grep -q '^Members: 54 of the 90 combinations of N 1..6, R 1..3, P 100..500 step 100, those the where lines keep$' \
  "$dir/sweep.txt" || fail "members: $(cat "$dir/sweep.txt")"
grep -q '^Ranked by the share of waves above 2000 points, the highest first:$' "$dir/sweep.txt" || fail "objective"
grep -Eq '^  rank +N +R +P +above 2000 points$' "$dir/sweep.txt" || fail "ranking head: $(cat "$dir/sweep.txt")"
grep -Eq '^     1   +[1-6] +[1-3] +[1-5]00 +[0-9.]+ % \[[0-9.]+-[0-9.]+\]$' "$dir/sweep.txt" || fail "first row: $(cat "$dir/sweep.txt")"
[ "$(grep -Ec '^ +[0-9]+ [ =] ' "$dir/sweep.txt")" -eq 5 ] || fail "--top 5"
grep -q '^  ... 49 more (--top 54 shows them all)$' "$dir/sweep.txt" || fail "the rows left out"
[ "$(wc -l <"$dir/family.csv")" -eq 55 ] || fail "a csv row a member"
head -1 "$dir/family.csv" | grep -q '^combination,N,R,P,name,rank,tied_with_first,waves,objective,' || fail "csv head"
grep -q '^0,1,1,100,cheapest 1 from round 1 (P=100),' "$dir/family.csv" || fail "csv first member: $(sed -n 2p "$dir/family.csv")"
grep -q '"strategy": "name: cheapest 1 from round 1 (P=100)\\non-refusal: round-down\\nround 1: Banka 100\\nevery round: cheapest 1\\n"' \
  "$dir/family.json" || fail "json member"
grep -q '<svg' "$dir/family.svg" || fail "no heat map"
"$lab" sweep "$dir/family.txt" --sample 7 --sample-seed 3 --csv - >"$dir/sample1.csv"
"$lab" sweep "$dir/family.txt" --sample 7 --sample-seed 3 --threads 2 --csv - >"$dir/sample2.csv"
[ "$(wc -l <"$dir/sample1.csv")" -eq 8 ] || fail "--sample 7"
cmp -s "$dir/sample1.csv" "$dir/sample2.csv" || fail "the same sample twice differs"

# Shards played as separate processes and merged print and write what the whole run does, byte
# for byte: text, JSON, CSV and the plot, for run, compare and sweep.
mkdir "$dir/whole" "$dir/parts"
for d in whole parts; do cp "$dir/good.txt" "$dir/family.txt" "$dir/$d/"; done
printf 'every round: cheapest 4 accepted\n' | tee "$dir/whole/cheap.txt" >"$dir/parts/cheap.txt"
commands=(
  "run good.txt --course random --waves 3000 --above 2000 --json out.json --csv out.csv --plot out.svg"
  "compare good.txt cheap.txt --course every-clock --limit 2500 --rounds --json out.json --csv out.csv --plot out.svg"
  "sweep family.txt --course random --waves 500 --seed 4 --objective percentile:50 --json out.json --csv out.csv --plot out.svg"
  "sweep family.txt --course every-clock --limit 400 --json out.json --csv out.csv --split members"
)
for c in "${commands[@]}"; do
  read -ra args <<<"$c"
  plain=()
  for a in "${args[@]}"; do [ "$a" = --split ] || [ "$a" = members ] || plain+=("$a"); done
  (cd "$dir/whole" && rm -f out.* && "$lab" "${plain[@]}" >out.txt)
  (cd "$dir/parts" && rm -f out.* part*.vlr &&
    for k in 1 2 3; do "$lab" "${args[@]}" --shard "$k/3" --out "part$k.vlr" >"shard$k.txt" & done; wait)
  for k in 1 2 3; do [ ! -s "$dir/parts/shard$k.txt" ] || fail "a shard printed: $(cat "$dir/parts/shard$k.txt")"; done
  (cd "$dir/parts" && if [ "${plain[*]}" = "${args[*]}" ]; then "$lab" merge part3.vlr part1.vlr part2.vlr; else "$lab" merge part*.vlr; fi >out.txt)
  files=(out.txt out.json out.csv)
  [[ "$c" != *--plot* ]] || files+=(out.svg)
  for f in "${files[@]}"; do
    cmp "$dir/whole/$f" "$dir/parts/$f" || fail "$c: the merged $f differs from the whole run's"
  done
done

# Merge refuses shards that are not the parts of one command, with what differs.
cd "$dir/parts"
for k in 1 2 3; do "$lab" run good.txt --course random --waves 900 --shard "$k/3" --out "r$k.vlr"; done
"$lab" run good.txt --course random --waves 900 --seed 2 --shard 3/3 --out seed.vlr
"$lab" run good.txt --course random --waves 900 --above 10 --shard 3/3 --out above.vlr
"$lab" run good.txt --course random --waves 900 --shard 3/4 --out four.vlr
"$lab" run cheap.txt --course random --waves 900 --shard 3/3 --out cheap.vlr
cp good.txt good.bak && echo 'round 2: Banka 100' >>good.txt
"$lab" run good.txt --course random --waves 900 --shard 3/3 --out text.vlr
mv good.bak good.txt
sed 's/"version":"[^"]*"/"version":"0.0.1"/' r3.vlr >old.vlr
head -c 2000 r3.vlr >cut.vlr
cd - >/dev/null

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
  grep -Eq 'nothing was (played|merged)' "$dir/bad.err" || fail "$*: not said that nothing was played"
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
bad "unknown command 'frob': run, compare, sweep, merge or best" "$lab" frob
bad "the standard input (-) can be read once only" "$lab" compare - -
bad "--shard takes K/N, shard K of N parts" "$lab" run "$dir/good.txt" --course random --shard 0/4 --out "$dir/x.vlr"
bad "--shard takes K/N" "$lab" run "$dir/good.txt" --course random --shard 5/4 --out "$dir/x.vlr"
bad "name it with --out FILE" "$lab" run "$dir/good.txt" --course random --shard 1/4
bad "--out writes a shard's file; it applies with --shard only" "$lab" run "$dir/good.txt" --out "$dir/x.vlr"
bad "--shard splits many courses between processes; this plays one" "$lab" run "$dir/good.txt" --shard 1/2 --out "$dir/x.vlr"
bad "--shard 1/100: 54 members cannot make 100 parts" \
  "$lab" sweep "$dir/family.txt" --shard 1/100 --split members --out "$dir/x.vlr" --course random
bad "--sample-seed applies with --sample only" "$lab" sweep "$dir/family.txt" --sample-seed 2
bad "family.txt:2:1: \"vary\" belongs to a family of strategies, which veloran-lab sweep plays" "$lab" run "$dir/family.txt"
bad "-e 1:1:19: cheapest takes 1 to 32 enterprises (\$N is 33)" "$lab" sweep -e 'round 1: cheapest $N' -e 'vary N in 30..40'
bad "<command line>: the family has 1600000 combinations of its parameters' values, more than the 1048576 that are played whole; take a sample of them (--sample M)" \
  "$lab" sweep -e 'vary A in 1..100' -e 'vary B in 1..100' -e 'vary C in 1..160' -e 'round 1: Banka $A, Pivovar $B, Sklarny $C'
p="$dir/parts"
bad "shard 2 of 3 is missing: the merge needs every shard" "$lab" merge "$p/r1.vlr" "$p/r3.vlr"
bad "shards 2 and 3 of 3 are missing" "$lab" merge "$p/r1.vlr"
bad "shard 2 of 3 is given twice: $p/r2.vlr and $p/r2.vlr" "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/r2.vlr" "$p/r3.vlr"
bad "$p/r1.vlr and $p/seed.vlr played different courses: 900 random courses (distinct clock times drawn with seed 1), and 900 random courses (distinct clock times drawn with seed 2)" \
  "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/seed.vlr"
bad "$p/r1.vlr and $p/cheap.vlr played different strategies: \"three banks\" and \"cheap.txt\"" \
  "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/cheap.vlr"
bad "$p/r1.vlr and $p/text.vlr played different strategies: the text of \"three banks\" differs" \
  "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/text.vlr"
bad "$p/r1.vlr and $p/old.vlr were written by different versions of veloran-lab" "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/old.vlr"
bad "$p/r1.vlr and $p/above.vlr were made by different command lines: \"run good.txt --course random --waves 900\" and \"run good.txt --course random --waves 900 --above 10\"" \
  "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/above.vlr"
bad "$p/r1.vlr is shard 1/3, $p/four.vlr shard 3/4: not parts of one split" "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/four.vlr"
bad "$p/cut.vlr is cut short: its shard did not finish, or the file was not copied whole" "$lab" merge "$p/r1.vlr" "$p/r2.vlr" "$p/cut.vlr"
bad "$dir/good.txt is not a shard file of veloran-lab" "$lab" merge "$dir/good.txt"
bad "cannot read $dir/folder: Is a directory" "$lab" merge "$dir/folder"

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

# Interrupted once it is playing: its streamed CSV has rows (a fixed wait is too short for a
# sanitized build on a busy machine, which may still be choosing its ranges).
"$lab" run "$dir/good.txt" --course every-clock --csv "$dir/int.csv" >"$dir/int.txt" &
pid=$!
for ((i = 0; i < 600; ++i)); do
  [ "$(wc -l 2>/dev/null <"$dir/int.csv" || echo 0)" -gt 1 ] && break
  sleep 0.1
done
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 130 ] || fail "Ctrl+C exits with $status"
grep -q '^Interrupted: [0-9]* of 8640000 courses played' "$dir/int.txt" || fail "after Ctrl+C: $(head -3 "$dir/int.txt")"
grep -q 'mean, points' "$dir/int.txt" || fail "no figures after Ctrl+C"

# Ctrl+C in a shard leaves no shard file that a merge could take for a whole one.
"$lab" run "$dir/good.txt" --course every-clock --shard 1/2 --out "$dir/stopped.vlr" 2>"$dir/stopped.err" &
pid=$!
sleep 1
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 130 ] || fail "Ctrl+C in a shard exits with $status"
[ ! -e "$dir/stopped.vlr" ] || fail "a stopped shard left its file"
grep -q 'interrupted; no shard file was written' "$dir/stopped.err" || fail "$(cat "$dir/stopped.err")"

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
