# What the tests share: veloran-lab, run as a user runs it, to hold the module to.
import csv
import io
import os
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
END = {"0": "not ended", "1": "points exhausted", "2": "shares exhausted"}


@pytest.fixture(scope="session")
def lab():
    """Runs veloran-lab (VELORAN_LAB, which ctest sets) and returns the finished process."""
    path = os.environ.get("VELORAN_LAB")
    if not path:
        pytest.skip("VELORAN_LAB names no veloran-lab to compare with (ctest sets it)")

    def run(*args):
        return subprocess.run([path, *map(str, args)], capture_output=True, text=True, check=False)

    return run


def csv_rows(process):
    """The rows of veloran-lab's --csv - output, one per course."""
    assert process.returncode == 0, process.stderr
    return list(csv.reader(io.StringIO(process.stdout)))[1:]


def clock_index(clock):
    """The hundredths of a second after midnight of "HH:MM:SS.CC"."""
    hours, minutes, rest = clock.split(":")
    seconds, hundredths = rest.split(".")
    return ((int(hours) * 60 + int(minutes)) * 60 + int(seconds)) * 100 + int(hundredths)
