# Strategies in the language: parsed as veloran-lab parses them, faults placed where it places them.
import pickle

import pytest

import veloran
from conftest import ROOT

BAD = [
    "round 1: Banka 300\nround 2: Bnka 300\n",
    "round 1: Banka 300 points please\n",
    "round 0: Banka 300\n",
    "name: a\nname: b\n",
    "then: cheapest 3\n",
    "on-refusal: sometimes\n",
    "buy everything\n",
    "round 2-1: Banka 300\n",
    "",
    "# nothing but a comment\n",
]


@pytest.mark.parametrize("text", BAD)
def test_faults_are_placed_as_the_command_line_places_them(lab, tmp_path, text):
    path = tmp_path / "bad.txt"
    path.write_text(text)
    process = lab("run", path)
    assert process.returncode == 2
    where = process.stderr.splitlines()[0]
    with pytest.raises(veloran.StrategyError) as caught:
        veloran.Strategy(text)
    error = caught.value
    assert isinstance(error, ValueError)
    if error.line:
        assert where == f"veloran-lab: {path}:{error.line}:{error.column}: {error.message}"
        assert str(error) == f"{error.line}:{error.column}: {error.message}"
    else:  # a fault of the whole text has no place in it
        assert where == f"veloran-lab: {path}: {error.message}"
        assert str(error) == error.message


def test_a_strategy_reads_back_from_its_text_and_travels_by_pickle():
    text = (ROOT / "docs" / "lab_example.txt").read_text()
    strategy = veloran.Strategy(text)
    assert strategy.name == "three blocks, then follow"
    again = veloran.Strategy(str(strategy))
    assert again == strategy and again.text == strategy.text
    assert eval(repr(strategy), {"Strategy": veloran.Strategy}) == strategy
    assert pickle.loads(pickle.dumps(strategy)) == strategy
    assert veloran.Strategy("round 1: Banka 300") != veloran.Strategy("round 1: Banka 200")
    assert hash(again) == hash(strategy)
