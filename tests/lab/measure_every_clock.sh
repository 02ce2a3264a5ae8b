#!/usr/bin/env bash
# The lab's goals over every clock time of the day, measured as a user runs it (a few minutes;
# not part of the tests): the README example's printout as the README shows it, byte for byte,
# and the peak memory and the time of `run` and of a `compare` of three strategies.
# Usage: tests/lab/measure_every_clock.sh path/to/veloran-lab
set -euo pipefail
lab="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
printf 'name: cheapest 3\nevery round: cheapest 3\n' >"$dir/third.txt"

# Runs the command, its standard output to the file, and prints its peak memory and its time.
measure() {
  local out="$1"
  shift
  python3 - "$out" "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
with open(sys.argv[1], "wb") as out:
    subprocess.run(sys.argv[2:], stdout=out, check=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"  peak memory {peak:.1f} MB, {time.monotonic() - start:.1f} s")
PY
}

echo "run of the README example over every clock time:"
measure "$dir/run.txt" "$lab" run "$root/docs/lab_example.txt" --course every-clock --above 5000
# The README's printout: the block after the command, up to the histogram's last row.
awk '/^build\/default\/lab\/veloran-lab run docs\/lab_example.txt --course every-clock --above 5000$/ {found = 1}
     found && /^```$/ {fence++; next}
     fence == 2 {print}
     fence == 3 {exit}' "$root/README.md" >"$dir/readme.txt"
if cmp -s "$dir/readme.txt" "$dir/run.txt"; then
  echo "  the printout is the README's, byte for byte"
else
  echo "  the printout differs from the README's:"
  diff "$dir/readme.txt" "$dir/run.txt" || true
  exit 1
fi
echo "compare of three over every clock time:"
measure "$dir/compare.txt" "$lab" compare "$root/docs/lab_example.txt" "$root/docs/lab_example_cheap.txt" \
  "$dir/third.txt" --course every-clock --above 5000
