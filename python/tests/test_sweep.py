# Sweeps from Python against veloran-lab: the same courses give the same waves, value for value,
# whichever way the courses are named, however many strategies and threads; and the sweep leaves
# the interpreter free and stops on Ctrl+C.
import _thread
import threading
import time

import numpy as np
import pytest

import veloran
from conftest import ROOT, csv_rows

STRATEGIES = [
    (ROOT / "docs" / "lab_example.txt").read_text(),
    (ROOT / "docs" / "lab_example_cheap.txt").read_text(),
    "round 1: Automobilka 300\nround 2: cheapest 2\n",
    "on-refusal: all-left\nround 1: Banka 50%, Pivovar 2 blocks\nround 2+: Sklarny all\n",
]
END_CODES = {"not ended": 0, "points exhausted": 1, "shares exhausted": 2}


def assert_rows_are_the_sweep(rows, result, row=None):
    """The courses of veloran-lab's --csv rows are those of the sweep (its row `row`), in order."""
    pick = (lambda a: a) if row is None else (lambda a: a[row])
    course, clock, _, points, crowns, rounds, end = zip(*rows)
    assert result.clock.tolist() == list(clock)
    assert pick(result.points).tolist() == [int(p) for p in points]
    assert [f"{c:.2f}" for c in pick(result.crowns)] == list(crowns)
    assert pick(result.rounds).tolist() == [int(r) for r in rounds]
    assert pick(result.end).tolist() == [int(e) for e in end]
    return [int(k) for k in course]


@pytest.mark.parametrize("text", STRATEGIES, ids=["example", "cheap", "two", "all-left"])
def test_a_sweep_plays_what_veloran_lab_plays_on_every_clock_and_on_its_samples(
        lab, tmp_path, text):
    path = tmp_path / "strategy.txt"
    path.write_text(text)
    every = csv_rows(lab("run", path, "--course", "every-clock", "--limit", 20000, "--csv", "-"))
    result = veloran.sweep(veloran.Strategy(text), courses=range(20000))
    assert result.points.shape == (20000,)
    assert assert_rows_are_the_sweep(every, result) == list(range(20000))
    assert result.courses.tolist() == list(range(20000))

    sample = csv_rows(lab("run", path, "--course", "random", "--waves", 3000, "--seed", 5,
                          "--csv", "-"))
    courses = veloran.sample_courses(3000, seed=5)
    assert len(set(courses.tolist())) == 3000
    assert_rows_are_the_sweep(sample, veloran.sweep(text, courses=courses))


def test_several_strategies_are_a_row_each_on_courses_in_any_order():
    # More strategies than the lab plays in one sweep, on courses out of order and repeated.
    texts = [f"round 1: Banka {100 * (i % 3 + 1)}\nround 2+: cheapest {i + 1}" for i in range(11)]
    courses = np.array([8639999, 5, 4321000, 5, 0, 1234567, 22 * 360000 + 2032 * 100 + 1])
    result = veloran.sweep(texts, courses=courses)
    assert result.points.shape == result.crowns.shape == (11, len(courses))
    assert result.courses.tolist() == courses.tolist()
    assert list(result.members.name) == [""] * 11
    for i, text in enumerate(texts):
        waves = [veloran.play(text, index=int(k)) for k in courses]
        assert result.points[i].tolist() == [w.points for w in waves]
        assert result.crowns[i].tolist() == [w.crowns for w in waves]
        assert result.rounds[i].tolist() == [w.round_count for w in waves]
        assert result.end[i].tolist() == [END_CODES[w.end] for w in waves]
        assert result.clock.tolist() == [w.clock for w in waves]


def test_a_sweep_is_the_same_on_one_thread_and_on_every_core():
    # Nine strategies on 4096 courses: on one thread the lab hands out the first eight and the
    # ninth as pieces of their own, on every core all nine at once.
    texts = STRATEGIES + [f"round 1: Pivovar {100 * i}\nround 2+: cheapest {i}"
                          for i in range(1, 6)]
    courses = range(4_000_000, 4_004_096)
    everywhere = veloran.sweep(texts, courses=courses)
    alone = veloran.sweep(texts, courses=courses, threads=1)
    for name in ("points", "crowns", "rounds", "end"):
        assert np.array_equal(getattr(everywhere, name), getattr(alone, name)), name
    assert everywhere.clock[0] == "11:06:40.00"
    picked = veloran.sweep(texts, courses=np.arange(4_000_000, 4_004_096)[::-1])
    assert np.array_equal(picked.points[:, ::-1], alone.points)


@pytest.mark.parametrize("strategies, courses, error, words", [
    ("round 1: Banka 300", range(-1, 5), ValueError, "0 to 8639999"),
    ("round 1: Banka 300", range(8639999, 8640001), ValueError, "0 to 8639999"),
    ("round 1: Banka 300", [0, 8640000], ValueError, "0 to 8639999"),
    ("round 1: Banka 300", np.array([-3, 2]), ValueError, "0 to 8639999"),
    ("round 1: Banka 300", np.array([1.0, 2.0]), TypeError, "integers"),
    ("round 1: Banka 300", np.zeros((2, 2), dtype=int), ValueError, "one row"),
    ("round 1: Bnka 300", range(5), veloran.StrategyError, "Bnka"),
    ([], range(5), ValueError, "at least one strategy"),
    (["round 1: Banka 300", 7], range(5), TypeError, "a Strategy or its text, not 7"),
    (lambda sheet: None, range(5), TypeError, "play\\(\\) plays a function"),
    (42, range(5), TypeError, "a Strategy, a strategy's text or a list"),
])
def test_what_sweep_does_not_take(strategies, courses, error, words):
    with pytest.raises(error, match=words):
        veloran.sweep(strategies, courses=courses)


def test_no_courses_make_empty_rows_and_a_stepped_range_is_its_courses():
    empty = veloran.sweep(["round 1: Banka 300"] * 2, courses=range(7, 7))
    assert empty.points.shape == (2, 0) and empty.clock.shape == (0,)
    stepped = veloran.sweep("round 1: Banka 300", courses=range(10, 100000, 997))
    assert stepped.points.tolist() == [
        veloran.play("round 1: Banka 300", index=k).points for k in range(10, 100000, 997)]


def test_a_sweep_leaves_the_interpreter_to_other_threads():
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.005)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        start = time.monotonic()
        veloran.sweep(STRATEGIES[0], courses=range(10000), threads=1)
        end = time.monotonic()
    finally:
        done.set()
        ticker.join()
    assert sum(start < t < end for t in ticks) >= 10


def test_ctrl_c_stops_a_sweep():
    # On one thread every course would take minutes; Ctrl+C ends it within a chunk of courses.
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        veloran.sweep(STRATEGIES[0], threads=1)
    timer.join()
    assert time.monotonic() - start < 30
