#!/usr/bin/env python3
"""Instructions (and, with --branches, simulated mispredicted branches) per wave of the wave
benchmarks, counted by callgrind for the model and for the double reference: figures that do
not drift with the machine's load, to put beside the benchmarks' times.

The benchmarks play each wave through a function of its own, ModelWave (the model) or
DoubleWave (the reference, bench/double_wave.h). Callgrind adds up what each call cost inside it (the calls' inclusive cost);
the total over all calls divided by their number is the figure. Each benchmark runs on its own
under callgrind, so that its waves are not mixed with another's.

Usage: bench/wave_instructions.py path/to/veloran_bench [--branches]
"""

import os
import re
import subprocess
import sys
import tempfile


def inclusive_costs(path):
    """{function: [calls, cost of each event]} over every call site in a callgrind file."""
    names = {}
    events = []
    totals = {}
    callee = None
    pending_calls = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("events:"):
                events = line.split()[1:]
                continue
            m = re.match(r"c?fn=\((\d+)\)(?: (.*))?$", line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                if line.startswith("cfn="):
                    callee = names.get(m.group(1), m.group(1))
                continue
            if line.startswith("calls="):
                pending_calls = int(line.split("=", 1)[1].split()[0])
                continue
            if pending_calls is not None:
                # The line after calls= holds the position and the calls' inclusive costs.
                costs = [int(x) for x in line.split()[1:]]
                entry = totals.setdefault(callee, [0, [0] * len(events)])
                entry[0] += pending_calls
                for i, c in enumerate(costs):
                    entry[1][i] += c
                pending_calls = None
    return events, totals


BENCHMARKS = {
    "the standard wave replayed": ("BM_StandardWaveReal6VsDouble", "1"),
    "1024 waves of different seeds": ("BM_ManySeedsReal6VsDouble", "0.01"),
}
SIDES = {"model": "ModelWave(unsigned int)", "double": "DoubleWave(unsigned int)"}


def count(bench, benchmark, min_time, branches):
    """The inclusive costs of the benchmark's run under callgrind, by function."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"]
        if branches:
            command.append("--branch-sim=yes")
        command += [bench, f"--benchmark_filter=^{benchmark}$",
                    f"--benchmark_min_time={min_time}"]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return inclusive_costs(out)


def main():
    args = sys.argv[1:]
    branches = "--branches" in args
    args = [a for a in args if a != "--branches"]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    shown = ["Ir"] + (["Bcm"] if branches else [])
    labels = {"Ir": "instructions", "Bcm": "mispredicted"}
    print(f"{'waves':<32}{'side':<8}{'waves':>8}" + "".join(f"{labels[e]:>15}" for e in shown)
          + f"{'ratio':>8}")
    for label, (benchmark, min_time) in BENCHMARKS.items():
        events, totals = count(args[0], benchmark, min_time, branches)
        per_wave = {}
        for side, function in SIDES.items():
            # The compiler's clones of the function ("[clone .isra.0]") count as the function.
            name = "veloran::" + function
            found = [entry for f, entry in totals.items() if f == name or f.startswith(name + " ")]
            calls = sum(entry[0] for entry in found)
            costs = [sum(entry[1][i] for entry in found) for i in range(len(events))]
            per_wave[side] = [costs[events.index(e)] / calls for e in shown]
            print(f"{label:<32}{side:<8}{calls:>8}"
                  + "".join(f"{x:>15,.0f}" for x in per_wave[side])
                  + (f"{per_wave['model'][0] / per_wave['double'][0]:>8.3f}"
                     if side == "double" else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
