# One wave from Python against veloran-lab: courses round by round as it prints them, and the
# random courses of its samples, course for course and order for order.
import re

import pandas as pd
import pytest

import veloran
from conftest import END, ROOT, clock_index, csv_rows

STRATEGIES = [
    (ROOT / "docs" / "lab_example.txt").read_text(),
    (ROOT / "docs" / "lab_example_cheap.txt").read_text(),
    "round 1: Automobilka 300\nround 2: cheapest 2\n",
    "on-refusal: all-left\nround 1: Banka 50%, Pivovar 2 blocks\nround 2+: Sklarny all\n",
    "round 4: Mlekarna 1000\n",
    "every round: hold\n",
]


# The standard course, and random courses of three to six rounds ending with nothing or millions.
PRINTED_COURSES = [None, "22:20:32.01", "00:00:00.00", "13:37:00.42", "00:00:02.79"]


def printed_wave(text):
    """A course as veloran-lab run prints it round by round, read back: the orders, the points
    left after each round, the result table, the total, the end and the seed."""
    orders, left, holdings = [], {}, []
    total = ending = seed = None
    section = None
    for line in text.splitlines():
        if m := re.fullmatch(r"The course of [\d:.]+ \(seed (\d+)\), round by round:", line):
            seed = int(m[1])
        elif line == "The standard course, round by round:":
            seed = 123456789
        elif m := re.fullmatch(r"Round (\d+)", line):
            section, round_number = "round", int(m[1])
        elif m := re.fullmatch(r"  Points left after the orders: \d+, after the clearing: (\d+)", line):
            left[round_number] = int(m[1])
        elif m := re.fullmatch(r"The wave ends after (\d+) rounds: the (\w+) are exhausted\.", line):
            section, ending = "result", (int(m[1]), m[2] + " exhausted")
        elif m := re.fullmatch(r"  Total: (\d+) points = (\d+) Kcs .*", line):
            total = int(m[1]), int(m[2])
        elif line == "No shares obtained: the 1000 points are lost.":
            total = 0, 0
        elif section == "round" and line.startswith("  ") and line[25:26] == "/":
            if line[54:62].strip():  # an order, not shares held alone
                orders.append((round_number, line[2:22].rstrip(), int(line[22:25]),
                               int(line[26:31]), line[32:37], int(line[38:44]),
                               int(line[44:52]), line[54:62] == "accepted"))
        elif section == "result" and line.startswith("  ") and not line.startswith("  Enterprise"):
            fields = line[22:].split()
            if len(fields) == 5 and fields[0].isdigit():
                holdings.append((line[2:22].rstrip(), *map(float, fields)))
    return orders, left, holdings, total, ending, seed


@pytest.mark.parametrize("clock", PRINTED_COURSES)
@pytest.mark.parametrize("text", STRATEGIES)
def test_a_course_is_the_wave_veloran_lab_prints_round_by_round(lab, tmp_path, text, clock):
    path = tmp_path / "strategy.txt"
    path.write_text(text)
    process = lab("run", path, *(["--clock", clock] if clock else []))
    assert process.returncode == 0, process.stderr
    orders, left, holdings, total, ending, seed = printed_wave(process.stdout)

    wave = veloran.play(veloran.Strategy(text), clock=clock)
    assert (wave.round_count, wave.end) == ending
    assert (wave.clock, wave.seed) == (clock, seed)
    assert wave.points == total[0]
    assert abs(wave.crowns - total[1]) <= 0.5
    rounds = wave.rounds
    mark = rounds.trend.where(rounds["round"] > 1, " " * 5)
    assert list(zip(rounds["round"], rounds.name, rounds.block_shares, rounds.block_points, mark,
                    rounds.order, rounds.shares, rounds.accepted)) == orders
    # The block's price in the model's 40-bit reals, within their rounding of the quotient.
    assert rounds.price.tolist() == pytest.approx(
        (rounds.block_points / rounds.block_shares).tolist(), rel=2.0**-39)
    for r, points in zip(rounds["round"], rounds.remaining_points):
        assert points == left[r]
    got = wave.holdings
    assert list(got.name) == [h[0] for h in holdings]
    for column, printed in zip(["shares", "player_average_price", "average_price", "last_price",
                                "value"], zip(*[h[1:] for h in holdings])):
        assert got[column].round(2).tolist() == pytest.approx(list(printed), abs=0.0051)
    assert wave.points == (got.value.sum() if len(got) else 0)


@pytest.mark.parametrize("text", STRATEGIES[:3])
def test_random_courses_are_the_waves_of_veloran_lab_samples(lab, tmp_path, text):
    path = tmp_path / "strategy.txt"
    path.write_text(text)
    strategy = veloran.Strategy(text)
    sample = ["--course", "random", "--waves", 150, "--seed", 7, "--csv", "-"]
    orders = {}
    for row in csv_rows(lab("run", path, *sample, "--rounds")):
        orders.setdefault(row[1], []).append(tuple(int(x) for x in row[4:]))
    for course, clock, seed, points, crowns, rounds, end in csv_rows(lab("run", path, *sample)):
        wave = veloran.play(strategy, clock=clock)
        assert (wave.clock, wave.seed) == (clock, int(seed))
        assert (wave.points, f"{wave.crowns:.2f}", wave.round_count, wave.end) == (
            int(points), crowns, int(rounds), END[end]), f"course {course} at {clock}"
        r = wave.rounds
        assert list(zip(r["round"], r.enterprise, r.block_shares, r.block_points, r.order,
                        r.shares, r.accepted.astype(int), r.remaining_points)) == orders.get(
                            clock, []), f"course {course} at {clock}"
        by_index = veloran.play(strategy, index=clock_index(clock))
        assert (by_index.seed, by_index.points, by_index.crowns) == (
            wave.seed, wave.points, wave.crowns)
        pd.testing.assert_frame_equal(by_index.rounds, wave.rounds)


def test_course_indexes_count_as_every_clock_counts_them(lab):
    lines = ["round 1: Banka 300, Automobilka 300, Pivovar 300", "round 2+: cheapest 3"]
    rows = csv_rows(lab("run", "-e", lines[0], "-e", lines[1], "--course", "every-clock",
                        "--limit", 60, "--csv", "-"))
    assert len(rows) == 60
    strategy = veloran.Strategy("\n".join(lines))
    for course, clock, seed, points, *_ in rows:
        wave = veloran.play(strategy, index=int(course))
        assert (wave.clock, wave.seed, wave.points) == (clock, int(seed), int(points))


def test_a_strategy_text_plays_as_its_strategy():
    by_text = veloran.play(STRATEGIES[2], course="standard")
    by_strategy = veloran.play(veloran.Strategy(STRATEGIES[2]))
    assert by_text.points == by_strategy.points
    pd.testing.assert_frame_equal(by_text.rounds, by_strategy.rounds)


@pytest.mark.parametrize("arguments, error, words", [
    ({"course": "standard", "clock": "22:20:32.01"}, ValueError, "one of course, clock and index"),
    ({"clock": "22:20:32.01", "index": 5}, ValueError, "one of course, clock and index"),
    ({"course": "random"}, ValueError, "clock= or index="),
    ({"clock": "24:00:00.00"}, ValueError, "not a clock time"),
    ({"clock": "1:2:3.4"}, ValueError, "not a clock time"),
    ({"index": 8640000}, ValueError, "0 to 8639999"),
    ({"index": -1}, ValueError, "0 to 8639999"),
    ({"index": "5"}, TypeError, ""),
])
def test_a_course_is_named_once_and_exactly(arguments, error, words):
    with pytest.raises(error, match=words):
        veloran.play("round 1: Banka 300", **arguments)


def test_play_takes_strategies_texts_and_functions_only():
    with pytest.raises(TypeError, match="a Strategy, a strategy's text or a function"):
        veloran.play(42)
    with pytest.raises(veloran.StrategyError):
        veloran.play("round 1: Bnka 300")
