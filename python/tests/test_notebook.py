# The notebook docs/lab.ipynb runs as it stands, and shows what it computes: the outputs kept in
# it are those a fresh run gives (the figure's pixels aside).
import os
import subprocess
import sys
from pathlib import Path

import nbformat

import veloran
from conftest import ROOT

NOTEBOOK = ROOT / "docs" / "lab.ipynb"


def shown(notebook):
    """The text every code cell shows, cell by cell."""
    texts = []
    for cell in notebook.cells:
        if cell.cell_type != "code":
            continue
        texts.append([output.get("text") or output.get("data", {}).get("text/plain")
                      for output in cell.outputs])
    return texts


def test_the_notebook_runs_and_shows_what_it_computes(tmp_path):
    # The kernel imports the very package the tests import, from wherever it runs.
    package = str(Path(veloran.__file__).resolve().parents[1])
    path = os.pathsep.join(filter(None, [package, os.environ.get("PYTHONPATH")]))
    run = subprocess.run(
        [sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
         "--ExecutePreprocessor.kernel_name=python3", "--ExecutePreprocessor.timeout=300",
         "--output-dir", str(tmp_path), "--output", "lab.ipynb", str(NOTEBOOK)],
        capture_output=True, text=True, check=False, env={**os.environ, "PYTHONPATH": path})
    assert run.returncode == 0, run.stderr
    fresh = nbformat.read(tmp_path / "lab.ipynb", as_version=4)
    outputs = [output for cell in fresh.cells if cell.cell_type == "code"
               for output in cell.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    assert any("image/png" in o.get("data", {}) for o in outputs)
    assert shown(fresh) == shown(nbformat.read(NOTEBOOK, as_version=4)), (
        "docs/lab.ipynb shows other outputs than it computes: run it again with "
        "jupyter-nbconvert --to notebook --execute --inplace "
        "--ExecutePreprocessor.record_timing=False docs/lab.ipynb")
