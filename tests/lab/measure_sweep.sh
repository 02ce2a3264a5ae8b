#!/usr/bin/env bash
# The goals of a family's sweep, measured as a user runs it (some minutes; not part of the tests),
# each beside its reference measured in the same run:
#   - the cost per (member, course) of a sweep against the cost per course of `run` playing each
#     member alone on the same courses: instructions (callgrind, one thread) and time;
#   - the sweep's time on 1, 2, 4, 8 and 15 threads, against one thread, beside `run`'s over as
#     many waves (the best of three of each, as the machine may be busy with other work);
#   - the sweep's peak memory as the courses grow to every clock time of the day.
# Usage: tests/lab/measure_sweep.sh path/to/veloran-lab [quick|scaling]
#   quick: small sizes, to try the script; scaling: the scaling alone.
set -euo pipefail
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (Debian: time)" >&2; exit 2; }
lab="$1"
quick=""
only=""
case "${2:-}" in
  quick) quick=1 ;;
  scaling) only=scaling ;;
esac
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cat >"$dir/family.txt" <<'FAMILY'
name: $B-point blocks in round 1, then follow and the $C cheapest
vary B in 100, 200, 300
vary C in 2..5
round 1: Banka $B, Automobilka $B, Pivovar $B
round 2+: follow-accepted
then: cheapest $C
FAMILY
"$lab" sweep "$dir/family.txt" --course random --waves 1 --json - | python3 -c '
import json, sys
for i, m in enumerate(json.load(sys.stdin)["members"]):
    open(sys.argv[1] + "/member%d.txt" % i, "w").write(m["strategy"])
' "$dir"
members=$(ls "$dir"/member*.txt | wc -l)

# Seconds and peak memory (MB) of the command, best of `repeats` runs: "seconds megabytes". The
# memory is GNU time's, whose own small process is all a child's peak inherits before it
# starts the program (a child of Python would count the interpreter's memory too).
measure() {
  local repeats="$1"
  shift
  local best="" peak=0
  for ((r = 0; r < repeats; ++r)); do
    local line
    line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
    read -r t kb <<<"$line"
    best=$(python3 -c "print(min(float('$t'), float('${best:-$t}')))")
    peak=$((kb > peak ? kb : peak))
  done
  python3 -c "print(f'{$best:.3f} {$peak / 1024:.1f}')"
}

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
courses=2000
[ -n "$quick" ] && courses=200
if [ -z "$only" ] && command -v valgrind >/dev/null; then
  sweep=$(instructions "$lab" sweep "$dir/family.txt" --course random --waves "$courses" --threads 1)
  runs=0
  for ((i = 0; i < members; ++i)); do
    n=$(instructions "$lab" run "$dir/member$i.txt" --course random --waves "$courses" --threads 1)
    runs=$((runs + n))
  done
  start=$(instructions "$lab" run "$dir/member0.txt" --course random --waves 1 --threads 1)
  python3 - "$sweep" "$runs" "$start" "$members" "$courses" <<'PY'
import sys
sweep, runs, start, members, courses = map(int, sys.argv[1:])
waves = members * courses
print(f"instructions, {members} members x {courses} courses, one thread:")
print(f"  sweep           {sweep / waves:10.0f} per (member, course)")
print(f"  run per member  {runs / waves:10.0f} per course    sweep / run {sweep / runs:.3f}")
print(f"  without starting the program ({start} instructions each time):")
print(f"  sweep / run     {(sweep - start) / (runs - members * start):.3f}")
PY
fi

courses=40000
[ -n "$quick" ] && courses=4000
if [ -z "$only" ]; then
  read -r sweep _ < <(measure 3 "$lab" sweep "$dir/family.txt" --course random --waves "$courses")
  runs=0
  for ((i = 0; i < members; ++i)); do
    read -r t _ < <(measure 3 "$lab" run "$dir/member$i.txt" --course random --waves "$courses")
    runs=$(python3 -c "print($runs + $t)")
  done
  python3 -c "
print('time, $members members x $courses courses, every thread:')
print(f'  sweep {$sweep:.2f} s, run of each member {$runs:.2f} s in all: sweep / run {$sweep / $runs:.3f}')"
fi

echo "scaling ($members members x $courses courses; run: one member on $((members * courses)) courses):"
declare -A one
for what in sweep run; do
  for t in 1 2 4 8 15; do
    if [ "$what" = sweep ]; then
      read -r s _ < <(measure 3 "$lab" sweep "$dir/family.txt" --course random --waves "$courses" --threads "$t")
    else
      read -r s _ < <(measure 3 "$lab" run "$dir/member0.txt" --course random --waves $((members * courses)) --threads "$t")
    fi
    [ "$t" -eq 1 ] && one[$what]=$s
    python3 -c "print(f'  {\"$what\":5} {$t:2} threads {$s:7.2f} s  speed-up {${one[$what]} / $s:5.2f}  of linear {${one[$what]} / $s / $t:.2f}')"
  done
done

[ -z "$only" ] || { echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"; exit 0; }
echo "peak memory of the sweep ($members members):"
for n in 10000 100000 1000000 every-clock; do
  [ -n "$quick" ] && [ "$n" != 10000 ] && continue
  if [ "$n" = every-clock ]; then
    read -r s mb < <(measure 1 "$lab" sweep "$dir/family.txt" --course every-clock)
    n=8640000
  else
    read -r s mb < <(measure 1 "$lab" sweep "$dir/family.txt" --course random --waves "$n")
  fi
  printf '  %8d courses  %7.1f MB  %7.1f s\n' "$n" "$mb" "$s"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
