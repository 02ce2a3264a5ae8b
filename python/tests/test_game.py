# The market step by step: a wave played by hand is the wave the lab plays, the state reads as
# the model holds it, and the steps come only in the game's order.
import numpy as np
import pandas as pd
import pytest

import veloran

COURSES = [{}, {"clock": "22:20:32.01"}, {"index": 4321000}]


def test_a_wave_by_hand_is_the_wave_the_lab_plays_and_its_sheets_are_the_game_s():
    offered = veloran.enterprises().capital_offered.to_numpy()
    for course in COURSES:
        seen = []

        def cheapest_two(sheet):
            two = np.argsort(sheet.prices, kind="stable")[:2]
            orders = [(int(i) + 1, int(sheet.remaining_points // 2 // sheet.block_points[i]
                                       * sheet.block_points[i])) for i in two]
            seen.append((sheet, orders))
            return orders

        played = veloran.play(cheapest_two, **course)
        game = veloran.Game()
        game.new_game(**course)
        assert game.clock == played.clock
        for sheet, orders in seen:
            game.start_round()
            assert game.round_number == sheet.round
            assert game.remaining_points == sheet.remaining_points
            assert (game.share_price == sheet.prices).all()
            assert (game.block_points == sheet.block_points).all()
            assert (game.block_shares == sheet.block_shares).all()
            assert (game.player_shares == sheet.held).all()
            if sheet.round > 1:
                assert (game.refused == sheet.refused).all()
                assert (game.trend == sheet.trend).all()
            for enterprise, points in orders:
                game.place_order(enterprise, points)
            game.clear_round()
            # The model's invariants, read through the views.
            assert (game.shares_left + game.shares_sold == offered).all()
            assert game.points_left == game.total_points - game.points_paid.sum()
            assert game.remaining_points + game.player_points_paid.sum() == 1000
        assert game.over and game.round_number == played.round_count
        result = game.result()
        assert (result.points, result.crowns) == (played.points, played.crowns)
        pd.testing.assert_frame_equal(result.holdings, played.holdings)


def test_the_standard_course_deals_what_it_always_dealt():
    game = veloran.Game()
    game.new_game(course="standard")
    assert (game.participant_count, game.base_price, game.total_shares) == (70448, 13, 5306173)
    assert f"{game.point_value:.2f}" == "75.32"


def test_the_views_follow_the_game_and_cannot_be_written():
    game = veloran.Game()
    game.new_game()
    game.start_round()
    prices, refused, trend = game.share_price, game.refused, game.trend
    before = prices.copy()
    game.place_order("Pivovar", 600)
    assert game.order_points[10] == 600 and game.order_shares[10] == 46
    game.clear_round()
    assert not (prices == before).all()
    assert refused.any() and trend[0] != ""
    for view in (prices, refused, trend, game.shares_left):
        with pytest.raises(ValueError, match="read-only"):
            view[0] = view[1]
    del game
    assert prices.sum() > 0  # the view keeps its game alive


def test_a_refused_order_leaves_the_order_as_it_was_and_zero_withdraws_it():
    game = veloran.Game()
    game.new_game()
    game.start_round()
    game.place_order(1, 300)
    for points, reason in [(350, "not a block multiple"), (1200, "not enough points")]:
        with pytest.raises(veloran.OrderRefused) as caught:
            game.place_order(1, points)
        assert (caught.value.reason, caught.value.points) == (reason, points)
        assert (game.order_points[0], game.remaining_points) == (300, 700)
    game.place_order(1, 0)
    assert (game.order_points[0], game.remaining_points) == (0, 1000)


def test_the_steps_come_in_the_game_s_order():
    game = veloran.Game()
    for step in (game.start_round, game.clear_round, lambda: game.place_order(1, 300)):
        with pytest.raises(RuntimeError):
            step()
    game.new_game()
    with pytest.raises(RuntimeError, match="between start_round and clear_round"):
        game.place_order(1, 300)
    game.start_round()
    with pytest.raises(RuntimeError, match="the round is open"):
        game.start_round()
    while not game.over:
        game.clear_round()
        if not game.over:
            game.start_round()
    with pytest.raises(RuntimeError, match="the wave is over"):
        game.start_round()
    game.new_game(clock="00:00:00.00")
    game.start_round()
    assert game.round_number == 1 and game.remaining_points == 1000
