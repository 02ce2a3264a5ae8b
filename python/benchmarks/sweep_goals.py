"""The Python sweeps' goals, timed side by side with veloran-lab doing the same work in one run:

  1. veloran.sweep within 1.1 x the time of veloran-lab run on the same courses;
  2. veloran.dask.sweep on a local cluster of 4 worker processes within 1.2 x the time of
     veloran-lab run --threads 4;
  3. the memory of a sweep the same for any number of courses, apart from its result arrays.

Each pair is timed in turn, several times, and the ratio taken pair by pair, so that the load of
a shared machine weighs on both sides alike; the median ratio is the figure. Beside the times,
callgrind (Debian valgrind) counts the instructions a wave of both on the same courses on one
thread, a figure the load does not move.

    PYTHONPATH=build/default/python /usr/bin/python3 python/benchmarks/sweep_goals.py \\
        build/default/lab/veloran-lab
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from distributed import Client, LocalCluster

import veloran
import veloran.dask

ROOT = Path(__file__).resolve().parents[2]
STRATEGY = ROOT / "docs" / "lab_example.txt"
sys.path.insert(0, str(ROOT / "bench"))
from wave_instructions import inclusive_costs  # noqa: E402


def run_lab(lab, *args):
    """Runs veloran-lab; its wall time in seconds."""
    start = time.perf_counter()
    subprocess.run([lab, "run", str(STRATEGY), *map(str, args)], stdout=subprocess.DEVNULL,
                   check=True)
    return time.perf_counter() - start


def lab_peak(lab, *args):
    """veloran-lab's peak resident memory in bytes, as GNU time (Debian time) tells it: a child
    of this process would start with this process's own peak (Linux keeps it across fork and
    exec), one of time's with time's few pages."""
    if not Path("/usr/bin/time").exists():
        return None
    run = subprocess.run(["/usr/bin/time", "-f", "%M", lab, "run", str(STRATEGY),
                          *map(str, args)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, check=True)
    return int(run.stderr.split()[-1]) * 1024


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def pairs(name, lab_args, python_call, repeats):
    """Times veloran-lab and the Python call in turn; the row of the table."""
    lab_times, python_times, ratios = [], [], []
    for _ in range(repeats):
        lab_time = run_lab(*lab_args)
        python_time, _ = timed(python_call)
        lab_times.append(lab_time)
        python_times.append(python_time)
        ratios.append(python_time / lab_time)
    return (f"| {name} | {statistics.median(lab_times):.2f} s | "
            f"{statistics.median(python_times):.2f} s | {statistics.median(ratios):.3f} "
            f"({min(ratios):.3f}-{max(ratios):.3f}) |")


# The peak of a fresh interpreter's own pages (VmHWM) before and after one sweep, and the bytes
# of the arrays the sweep returns.
MEMORY_PROBE = """
import sys
import veloran

def peak():
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) * 1024 for l in status if l.startswith("VmHWM:"))

strategy = veloran.Strategy(open(sys.argv[1]).read())
veloran.sweep(strategy, courses=range(1000))
before = peak()
result = veloran.sweep(strategy, courses=range(int(sys.argv[2])))
after = peak()
arrays = (result.points, result.crowns, result.rounds, result.end)
print(before, after, sum(a.nbytes for a in arrays))
"""


SWEEP_ONE_THREAD = """
import sys
import veloran
veloran.sweep(veloran.Strategy(open(sys.argv[1]).read()), courses=range(int(sys.argv[2])),
              threads=1)
"""

# What callgrind counts a wave: the wave itself, and all that the sweep's thread does for it
# (the wave, the tally or the arrays it goes into).
COUNTED = {
    "PlayWave": lambda f: f.startswith("veloran::lab::PlayWave(veloran::lab::Strategy const&"),
    "the sweep's thread": lambda f: f.startswith("std::thread::_State_impl<") and
    "PlayCourses(" in f,
}


def instructions(lab, courses):
    """Instructions a wave of veloran-lab run and of veloran.sweep on the same courses on one
    thread, as callgrind counts them, in rows of the table."""
    if shutil.which("valgrind") is None:
        return ["n/a (no valgrind)"]
    commands = {
        "veloran-lab": [lab, "run", str(STRATEGY), "--course", "every-clock", "--limit",
                        str(courses), "--threads", "1"],
        "Python": [sys.executable, "-c", SWEEP_ONE_THREAD, str(STRATEGY), str(courses)],
    }
    per_wave = {}
    with tempfile.TemporaryDirectory() as tmp:
        for side, command in commands.items():
            out = os.path.join(tmp, "callgrind.out")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                            *command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            events, totals = inclusive_costs(out)
            per_wave[side] = {
                what: sum(entry[1][events.index("Ir")] for f, entry in totals.items() if match(f))
                / courses for what, match in COUNTED.items()}
    rows = [f"| instructions a wave, {courses} courses, one thread | veloran-lab | Python | "
            "Python / veloran-lab |", "|---|---|---|---|"]
    for what in COUNTED:
        lab_count, python_count = per_wave["veloran-lab"][what], per_wave["Python"][what]
        rows.append(f"| {what} | {lab_count:,.0f} | {python_count:,.0f} | "
                    f"{python_count / lab_count:.3f} |")
    return rows


def memory(lab, counts):
    mib = 1 << 20
    rows = ["| courses | result arrays | Python peak, before the sweep -> after | "
            "growth - arrays | veloran-lab run peak |", "|---|---|---|---|---|"]
    for count in counts:
        probe = subprocess.run([sys.executable, "-c", MEMORY_PROBE, str(STRATEGY), str(count)],
                               capture_output=True, text=True, check=True)
        before, after, arrays = map(int, probe.stdout.split())
        lab_bytes = lab_peak(lab, "--course", "every-clock", "--limit", count)
        lab_text = "n/a (no /usr/bin/time)" if lab_bytes is None else f"{lab_bytes / mib:.1f} MiB"
        rows.append(f"| {count} | {arrays / mib:.1f} MiB | {before / mib:.1f} -> "
                    f"{after / mib:.1f} MiB | {(after - before - arrays) / mib:.1f} MiB | "
                    f"{lab_text} |")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lab", help="the veloran-lab of the same build")
    parser.add_argument("--courses", type=int, default=1_000_000,
                        help="courses of the every-clock run timed (1000000)")
    parser.add_argument("--dask-courses", type=int, default=1_000_000,
                        help="courses of the Dask run timed (1000000)")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--counted-courses", type=int, default=3000,
                        help="courses of the instruction counts (3000)")
    arguments = parser.parse_args()
    strategy = veloran.Strategy(STRATEGY.read_text())
    n, m = arguments.courses, arguments.dask_courses
    print(f"{os.cpu_count()} cores; {STRATEGY.name}; load average "
          f"{os.getloadavg()[0]:.1f} at the start\n")
    print("| work | veloran-lab | Python | Python / veloran-lab, median (range) |")
    print("|---|---|---|---|")

    veloran.sweep(strategy, courses=range(1000))
    print(pairs(f"every-clock, {n} courses, every core",
                (arguments.lab, "--course", "every-clock", "--limit", n),
                lambda: veloran.sweep(strategy, courses=range(n)), arguments.repeats), flush=True)
    print(pairs("every-clock, all 8640000 courses, every core",
                (arguments.lab, "--course", "every-clock"),
                lambda: veloran.sweep(strategy), max(1, arguments.repeats // 2)), flush=True)
    print(pairs(f"every-clock, {n} courses, 4 threads",
                (arguments.lab, "--course", "every-clock", "--limit", n, "--threads", 4),
                lambda: veloran.sweep(strategy, courses=range(n), threads=4),
                arguments.repeats), flush=True)

    start = time.perf_counter()
    with LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        veloran.dask.sweep(strategy, courses=range(4000), client=client)
        started = time.perf_counter() - start
        print(pairs(f"Dask, {m} courses, 4 worker processes against 4 threads",
                    (arguments.lab, "--course", "every-clock", "--limit", m, "--threads", 4),
                    lambda: veloran.dask.sweep(strategy, courses=range(m), client=client),
                    arguments.repeats), flush=True)
        on_cluster = veloran.dask.sweep(strategy, courses=range(m), client=client)
    local = veloran.sweep(strategy, courses=range(m))
    equal = all(np.array_equal(getattr(on_cluster, f), getattr(local, f))
                for f in ("points", "crowns", "rounds", "end", "clock"))
    print(f"\nThe cluster started and took up veloran in {started:.1f} s; its sweep of {m} courses "
          f"{'equals' if equal else 'DIFFERS FROM'} the local one, value for value.\n")

    for row in memory(arguments.lab, [10_000, 100_000, 1_000_000, 8_640_000]):
        print(row, flush=True)
    print()
    for row in instructions(arguments.lab, arguments.counted_courses):
        print(row, flush=True)
    return 0 if equal else 1


if __name__ == "__main__":
    sys.exit(main())
