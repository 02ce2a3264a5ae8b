# Strategies written as Python functions of the sheet: the same orders as the language gives the
# same waves, and orders the points dialog would refuse are refused.
import numpy as np
import pandas as pd
import pytest

import veloran
from conftest import ROOT

COURSES = [{}] + [{"index": k} for k in range(0, 8640000, 287999)]
NUMBER = {name: s for s, name in veloran.enterprises().name.items()}


def as_booked(points, step, left):
    """What the language books for `points` on a block of `step` with `left` points: the
    points when the dialog takes them, else the whole blocks within them (round-down)."""
    if points <= left and points % step == 0:
        return points
    return min(points, left) // step * step


def three_then_follow(sheet):
    """round 1: Banka 300, Automobilka 300, Pivovar 300
    round 2+: follow-accepted
    then: most-shares-per-point"""
    left = sheet.remaining_points
    orders = []

    def order(s, points):
        nonlocal left
        points = as_booked(points, int(sheet.block_points[s - 1]), left)
        if points > 0:
            orders.append((s, points))
            left -= points

    if sheet.round == 1:
        for name in ["Banka", "Automobilka", "Pivovar"]:
            order(NUMBER[name], 300)
        return orders
    accepted = np.where(sheet.refused, 0, sheet.last_orders)
    for i in np.flatnonzero(accepted):
        order(i + 1, int(accepted[i]))
    for i in np.argsort(sheet.prices, kind="stable"):  # cheapest first, ties by number
        step = int(sheet.block_points[i])
        if left >= step:
            order(i + 1, left // step * step)
    return orders


def all_into_the_cheapest(sheet):
    """every round: cheapest 1"""
    s = int(np.argmin(sheet.prices))
    step = sheet.block_points[s]
    return {s + 1: sheet.remaining_points // step * step}


@pytest.mark.parametrize("function, text", [
    (three_then_follow, (ROOT / "docs" / "lab_example.txt").read_text()),
    (all_into_the_cheapest, "every round: cheapest 1"),
])
def test_a_function_plays_as_the_same_orders_in_the_language(function, text):
    strategy = veloran.Strategy(text)
    for course in COURSES:
        by_function = veloran.play(function, **course)
        by_language = veloran.play(strategy, **course)
        assert (by_function.points, by_function.crowns, by_function.round_count) == (
            by_language.points, by_language.crowns, by_language.round_count), course
        pd.testing.assert_frame_equal(by_function.rounds, by_language.rounds)
        pd.testing.assert_frame_equal(by_function.holdings, by_language.holdings)


def test_a_round_s_orders_for_one_enterprise_are_booked_as_their_total():
    wave = veloran.play(lambda sheet: [(1, 300), ("banka", 300), (5, 0)] if sheet.round == 1
                        else None)
    first = wave.rounds[wave.rounds["round"] == 1]
    assert list(zip(first.enterprise, first.order)) == [(1, 600)]


@pytest.mark.parametrize("orders, error, words", [
    ({"Banka": 350}, veloran.OrderRefused, "not a whole number of blocks of 300 points"),
    ([("Banka", 600), ("Pivovar", 600)], veloran.OrderRefused, "more than the 400 points left"),
    ({"Bnka": 300}, ValueError, "no enterprise 'Bnka'"),
    ({33: 300}, ValueError, "no enterprise 33"),
    ({1: 300.0}, TypeError, "points are a whole number"),
    ({1: 10000}, ValueError, "0 to 9999"),
    ([("Banka", 9900), ("Banka", 300)], ValueError, "0 to 9999 points, not 10200"),
    ([1, 300], TypeError, "an order is a pair"),
    (300, TypeError, "returns {enterprise: points}, pairs or None"),
])
def test_orders_the_dialog_or_the_sheet_would_not_take_are_errors(orders, error, words):
    with pytest.raises(error, match=words) as caught:
        veloran.play(lambda sheet: orders)
    if error is veloran.OrderRefused:
        assert caught.value.reason in ("not a block multiple", "not enough points")
        assert caught.value.enterprise in (1, 11)


def test_what_the_function_raises_reaches_the_caller():
    def broken(sheet):
        if sheet.round == 2:
            raise ZeroDivisionError("round two")

    with pytest.raises(ZeroDivisionError, match="round two"):
        veloran.play(broken)
