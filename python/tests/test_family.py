# Families from Python against veloran-lab sweep: the same members, parameters and names, the
# same figures member by member on the same courses, the same random sample of members, and the
# faults placed where it places them.
import csv
import io
import pickle

import numpy as np
import pytest

import veloran

FAMILY = """name: cheapest $N from round $R
vary N in 1..6
vary R in 1, 2, 3
vary P in 100..300 step 100
where N * P <= 900 and R < 3 or N = 1
round 1: Banka $P
round $R+: cheapest $N
"""


def lab_rows(lab, path, *args):
    process = lab("sweep", path, "--csv", "-", *args)
    assert process.returncode == 0, process.stderr
    return list(csv.DictReader(io.StringIO(process.stdout)))


def test_a_family_s_members_and_figures_are_veloran_lab_sweep_s(lab, tmp_path):
    path = tmp_path / "family.txt"
    path.write_text(FAMILY)
    family = veloran.Family(FAMILY)
    assert family.parameters == {"N": [1, 2, 3, 4, 5, 6], "R": [1, 2, 3], "P": [100, 200, 300]}
    assert family.combinations == 54 and family.name == "cheapest $N from round $R"
    members = family.members
    assert list(members.columns) == ["N", "R", "P", "name", "strategy"]
    assert members.index.name == "combination"
    assert ((members.N * members.P <= 900) & (members.R < 3) | (members.N == 1)).all()

    result = veloran.sweep(family, courses=range(3000))
    assert result.points.shape == (len(members), 3000)
    assert result.members.equals(members.drop(columns="strategy"))
    rows = lab_rows(lab, path, "--course", "every-clock", "--limit", 3000)
    assert [int(r["combination"]) for r in rows] == list(members.index)
    for i, row in enumerate(rows):
        member = members.iloc[i]
        assert (int(row["N"]), int(row["R"]), int(row["P"]), row["name"]) == (
            member.N, member.R, member.P, member["name"])
        points = result.points[i]
        assert float(row["points_mean"]) == points.mean()
        assert (int(row["best_points"]), int(row["worst_points"])) == (points.max(), points.min())
        for q in (1, 5, 25, 50, 75, 95, 99):  # the lab's percentiles are order statistics
            assert float(row[f"points_p{q}"]) == np.percentile(points, q, method="inverted_cdf")
        assert float(row["kcs_mean"]) == pytest.approx(result.crowns[i].mean(), rel=1e-12)
        # Each member is the strategy its row names, played alone.
        alone = veloran.sweep(member.strategy, courses=range(0, 3000, 300))
        assert alone.points.tolist() == points[::300].tolist()


def test_a_sample_of_members_is_veloran_lab_sweep_s_and_any_rows_sweep(lab, tmp_path):
    path = tmp_path / "family.txt"
    path.write_text(FAMILY)
    family = veloran.Family(FAMILY)
    sample = family.sample(7, seed=3)
    rows = lab_rows(lab, path, "--sample", 7, "--sample-seed", 3)
    assert [int(r["combination"]) for r in rows] == list(sample.index)
    assert sample.equals(family.members.loc[sample.index])
    chosen = family.members.query("P == 100 and R == 2")
    result = veloran.sweep(chosen, courses=np.array([17, 4321000]))
    assert list(result.members.index) == list(chosen.index)
    assert result.points[:, 1].tolist() == [
        veloran.play(s, index=4321000).points for s in chosen.strategy]


def test_a_family_travels_by_its_text_and_a_strategy_is_a_family_of_one():
    family = veloran.Family(FAMILY)
    again = pickle.loads(pickle.dumps(family))
    assert again == family and again.members.equals(family.members)
    one = veloran.Family("round 1: Banka 300")
    assert one.parameters == {} and len(one.members) == 1
    assert one.members.strategy.iloc[0] == veloran.Strategy("round 1: Banka 300")


@pytest.mark.parametrize("text", [
    "vary N in 1..3\nround 1: cheapest $M\n",
    "vary N in 3..1\nround 1: cheapest $N\n",
    "vary N in 1..3\nwhere N >\nround 1: cheapest $N\n",
    "vary N in 1..3\nwhere N > 5\nround 1: cheapest $N\n",
    "vary N in 30..40\nround 1: cheapest $N\n",
])
def test_faults_in_a_family_are_placed_as_veloran_lab_sweep_places_them(lab, tmp_path, text):
    path = tmp_path / "family.txt"
    path.write_text(text)
    process = lab("sweep", path)
    assert process.returncode == 2
    with pytest.raises(veloran.StrategyError) as caught:
        veloran.Family(text).members
    error = caught.value
    assert process.stderr.splitlines()[0] == (
        f"veloran-lab: {path}:{error.line}:{error.column}: {error.message}")


def test_a_family_too_large_to_list_is_sampled():
    family = veloran.Family("vary A in 1..1024\nvary B in 1..1025\n"
                            "round 1: Banka $A, Pivovar $B\n")
    with pytest.raises(veloran.FamilyError, match="take a sample"):
        family.members
    sample = family.sample(5, seed=9)
    assert len(sample) == 5 and list(sample.columns) == ["A", "B", "name", "strategy"]
