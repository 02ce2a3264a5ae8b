# veloran.dask.sweep on a real local cluster of worker processes: the parts put back together are
# the sweep of one machine, value for value, and faults come back from the workers whole.
import os
import pickle

import numpy as np
import pytest
from distributed import Client, LocalCluster

import veloran
import veloran.dask
from conftest import ROOT

# Debian's Dask starts its event loop in a way its tornado warns of.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

TEXTS = [(ROOT / "docs" / "lab_example.txt").read_text(),
         (ROOT / "docs" / "lab_example_cheap.txt").read_text()] + [
    f"round 1: Banka {100 * (i % 3 + 1)}\nround 2+: cheapest {i + 1}" for i in range(8)]


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as c:
        yield c


def assert_same(got, expected):
    for name in ("points", "crowns", "rounds", "end", "courses", "clock"):
        assert np.array_equal(getattr(got, name), getattr(expected, name)), name
    assert got.strategies == expected.strategies


def test_the_workers_are_processes_of_their_own(client):
    pids = client.run(os.getpid)
    assert len(pids) == 2 and os.getpid() not in pids.values()


@pytest.mark.parametrize("courses, tasks", [
    (range(3_000_000, 3_003_000), None),
    (range(0, 5_000), 7),  # parts of unequal size, two groups of strategies each
    (np.random.default_rng(20).choice(veloran.COURSES, 4_000, replace=False), 5),
])
def test_a_sweep_on_the_cluster_is_the_sweep_of_one_machine(client, courses, tasks):
    expected = veloran.sweep(TEXTS, courses=courses)
    assert_same(veloran.dask.sweep(TEXTS, courses=courses, client=client, tasks=tasks), expected)


def test_a_family_on_the_cluster_keeps_its_members(client):
    family = veloran.Family("vary N in 1..4\nvary R in 1..3\nround $R+: cheapest $N\n")
    got = veloran.dask.sweep(family, courses=range(2000), client=client)
    assert_same(got, veloran.sweep(family, courses=range(2000)))
    assert got.members.equals(family.members.drop(columns="strategy"))


def test_one_strategy_gives_rows_of_one_and_the_current_client_is_taken(client):
    text = TEXTS[0]
    got = veloran.dask.sweep(text, courses=range(2000))
    assert got.points.shape == (2000,)
    assert_same(got, veloran.sweep(text, courses=range(2000)))


def test_faults_come_back_from_the_workers_with_their_place(client):
    with pytest.raises(veloran.StrategyError) as caught:
        client.submit(veloran.Strategy, "round 1: Banka 300\nround 2: Bnka 300").result()
    assert (caught.value.line, caught.value.column) == (2, 10)
    assert "Bnka" in caught.value.message
    with pytest.raises(veloran.OrderRefused) as refused:
        client.submit(veloran.play, lambda sheet: {"Banka": 350}).result()
    assert (refused.value.enterprise, refused.value.points) == (1, 350)
    assert refused.value.reason == "not a block multiple"
    error = pickle.loads(pickle.dumps(caught.value))
    assert (type(error), error.line, error.column, str(error)) == (
        veloran.StrategyError, 2, 10, str(caught.value))


def test_bad_tasks_are_refused_before_anything_is_sent(client):
    with pytest.raises(ValueError, match="tasks is a number from 1"):
        veloran.dask.sweep(TEXTS[0], courses=range(10), client=client, tasks=0)
