"""VELORAN's market and strategy lab, for Python.

The waves are played by the game's own model, in C++, and every order is booked as the order
sheet books it, so nothing here can do what a player could not.

Strategies in the lab's language (as veloran-lab reads them):

    >>> import veloran
    >>> s = veloran.Strategy('''
    ... name: three blocks, then follow
    ... round 1: Banka 300, Automobilka 300, Pivovar 300
    ... round 2+: follow-accepted
    ... then: most-shares-per-point
    ... ''')
    >>> wave = veloran.play(s, clock="22:20:32.01")    # or course="standard", index=K
    >>> wave.points, wave.crowns
    >>> wave.rounds        # pandas: the orders round by round, accepted or not
    >>> wave.holdings      # pandas: the wave result table

A faulty line raises StrategyError with .line and .column.

A strategy may also be a Python function, called once a round with the open Sheet (prices,
blocks, trend marks, last round's outcomes, the points left) and returning the round's orders,
{enterprise: points} or (enterprise, points) pairs, an enterprise by number 1-32 or by name:

    >>> def cheapest(sheet):
    ...     s = int(sheet.prices.argmin())          # index 0 is enterprise 1
    ...     block = sheet.block_points[s]
    ...     return {s + 1: sheet.remaining_points // block * block}
    >>> veloran.play(cheapest).points

An order the points dialog would refuse raises OrderRefused.

The market step by step: Game (new_game, start_round, place_order, clear_round), its state as
read-only NumPy views. The enterprises: enterprises().

A course is the standard course (the default, course="standard"), or the random course as the
game deals it at a clock time: clock="HH:MM:SS.CC", or index=K, the K-th hundredth of a second
after midnight (0 to 8639999, as veloran-lab --course every-clock counts the courses).
"""

from dataclasses import dataclass
from functools import cached_property

import numpy as np
import pandas as pd

from . import _veloran
from ._veloran import OrderRefused, Strategy, StrategyError, __version__

__all__ = [
    "Game",
    "OrderRefused",
    "Sheet",
    "Strategy",
    "StrategyError",
    "Valuation",
    "WaveResult",
    "enterprises",
    "play",
]

# Named where users meet them, in tracebacks and in pickles.
for _type in (OrderRefused, Strategy, StrategyError):
    _type.__module__ = __name__
del _type


def enterprises():
    """The 32 enterprises: name, popularity and capital offered (in shares), by number 1-32."""
    table = pd.DataFrame(_veloran.enterprise_table())
    table.index = pd.RangeIndex(1, len(table) + 1, name="enterprise")
    return table


@dataclass(frozen=True, eq=False)
class Sheet:
    """A round's open order sheet, as a strategy function sees it.

    Arrays hold the 32 enterprises, index 0 being enterprise 1.

    round            -- the round, 1 for the first
    remaining_points -- the player's points left (the Zbyva window)
    prices           -- points per share, the price of the block
    block_points     -- the block's points: an order is a whole number of them
    block_shares     -- the block's shares
    trend            -- the mark of the last price change ('' in round 1)
    refused          -- last round's orders for the enterprise were refused (all False in round 1)
    held             -- the shares the player holds
    last_orders      -- the points the player ordered last round (refused or not)
    """

    round: int
    remaining_points: int
    prices: np.ndarray
    block_points: np.ndarray
    block_shares: np.ndarray
    trend: np.ndarray
    refused: np.ndarray
    held: np.ndarray
    last_orders: np.ndarray


class WaveResult:
    """One wave played.

    points      -- the shares' value at the last prices, whole points (the wave result's total)
    crowns      -- the same in Kcs at the book value of a point
    rounds      -- the player's orders round by round, one row per enterprise ordered: round,
                   enterprise, name, block_shares, block_points, price (points per share),
                   trend (the mark the sheet showed), order (points), shares, accepted and
                   remaining_points (the player's points left after the round's clearing)
    holdings    -- the wave result table: enterprise, name, shares, player_average_price,
                   average_price (everybody's), last_price, value
    round_count -- rounds played
    end         -- 'points exhausted', 'shares exhausted' or 'not ended' (in 255 rounds)
    clock       -- the clock time of the course, None for the standard course
    seed        -- the course's random seed
    """

    def __init__(self, raw):
        self.points = raw["points"]
        self.crowns = raw["crowns"]
        self.round_count = raw["round_count"]
        self.end = raw["end"]
        self.clock = raw["clock"]
        self.seed = raw["seed"]
        self._columns = raw["rounds"], raw["holdings"]

    # The tables are made when first read: a wave costs a few microseconds, a DataFrame more.
    @cached_property
    def rounds(self):
        return pd.DataFrame(self._columns[0])

    @cached_property
    def holdings(self):
        return pd.DataFrame(self._columns[1])

    def __repr__(self):
        course = "the standard course" if self.clock is None else self.clock
        return (f"<WaveResult on {course}: {self.points} points, {self.crowns:.0f} Kcs, "
                f"{self.round_count} rounds, {self.end}>")


@dataclass(frozen=True, eq=False)
class Valuation:
    """What a wave has brought so far: points, crowns and the wave result table (holdings)."""

    points: int
    crowns: float
    holdings: pd.DataFrame


def _sheet_caller(choose):
    def call(fields):
        fields["trend"] = np.array(fields["trend"])
        return choose(Sheet(**fields))

    return call


def play(strategy, *, course=None, clock=None, index=None):
    """Plays one wave of `strategy` and returns its WaveResult.

    strategy -- a Strategy, a strategy's text, or a function of the round's Sheet returning
                the round's orders ({enterprise: points}, (enterprise, points) pairs or None);
                a function's orders for one enterprise are added up and booked as one entry
    course   -- "standard" (the default)
    clock    -- "HH:MM:SS.CC": the random course as the game deals it at that time
    index    -- K: the clock time K hundredths of a second after midnight
    """
    if isinstance(strategy, str):
        strategy = Strategy(strategy)
    if isinstance(strategy, Strategy):
        raw = _veloran.play_wave(strategy, None, course=course, clock=clock, index=index)
    elif callable(strategy):
        raw = _veloran.play_wave(
            None, _sheet_caller(strategy), course=course, clock=clock, index=index
        )
    else:
        raise TypeError(
            "play takes a Strategy, a strategy's text or a function of the sheet, not "
            + repr(strategy)
        )
    return WaveResult(raw)


class Game(_veloran.Game):
    __doc__ = _veloran.Game.__doc__

    def result(self):
        """The wave result as the state stands: a Valuation (points, crowns, holdings)."""
        raw = self._valuation()
        return Valuation(raw["points"], raw["crowns"], pd.DataFrame(raw["holdings"]))
