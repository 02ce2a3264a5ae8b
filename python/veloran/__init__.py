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

Many courses at once, on every core (the interpreter is free meanwhile; Ctrl+C stops it):

    >>> result = veloran.sweep(s, courses=range(100000))   # or any integers 0-8639999
    >>> result.points.mean(), np.percentile(result.crowns, 50)

gives NumPy arrays of points, crowns, rounds and end per course (SweepResult). A family of
strategies, parameters with their values used as $NAME, is swept as one call, a row a member:

    >>> family = veloran.Family('''
    ... vary P in 100..300 step 100
    ... vary N in 1..8
    ... round 1: Banka $P
    ... round 2+: cheapest $N
    ... ''')
    >>> result = veloran.sweep(family, courses=veloran.sample_courses(10000, seed=1))
    >>> result.members.assign(mean=result.points.mean(axis=1))   # pandas, by P and N

sweep also takes a list of strategies, or rows of family.members; sample_courses gives the
courses of veloran-lab's --course random sample. veloran.dask.sweep plays the same on a Dask
cluster, equal value for value.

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
from ._veloran import FamilyError, OrderRefused, Strategy, StrategyError, __version__

__all__ = [
    "COURSES",
    "ENDS",
    "Family",
    "FamilyError",
    "Game",
    "OrderRefused",
    "Sheet",
    "Strategy",
    "StrategyError",
    "SweepResult",
    "Valuation",
    "WaveResult",
    "enterprises",
    "play",
    "sample_courses",
    "sweep",
]

COURSES = 8640000
"""The random courses, one a hundredth of a second of the day: course indexes are 0 to 8639999."""

ENDS = ("not ended", "points exhausted", "shares exhausted")
"""How a wave ended, by the codes of SweepResult.end."""

# Named where users meet them, in tracebacks and in pickles.
for _type in (FamilyError, OrderRefused, Strategy, StrategyError):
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


class Family:
    """A family of strategies: one text in the lab's language with parameters, each declared with
    its values on a line of its own and used as $NAME wherever a number stands:

        name: cheapest $N from round $R
        vary N in 1..8
        vary R in 1, 2, 3
        where N * R <= 12
        round $R+: cheapest $N

    Every combination of the values the where lines keep is a member. A faulty line raises
    StrategyError with .line and .column, as veloran-lab sweep reads the family.

    name         -- the name line as written ("$N" where a value stands)
    text         -- the family's text
    parameters   -- {name: [values]}, in the order declared
    combinations -- how many combinations of the values there are, before the where lines
    members      -- pandas: every member, a row each in the order of their combinations, indexed
                    by combination (as --csv of veloran-lab sweep numbers them): a column per
                    parameter, the member's name and its strategy; FamilyError for a family
                    of more than 1048576 combinations, which is sampled instead
    sample(count, seed=1) -- the same for `count` members drawn at random, as veloran-lab
                    sweep --sample COUNT --sample-seed SEED draws them

    sweep() takes a family (every member), or its members' table or any rows of it.
    """

    def __init__(self, text):
        self._family = _veloran.Family(text)

    name = property(lambda self: self._family.name)
    text = property(lambda self: self._family.text)
    combinations = property(lambda self: self._family.combinations)
    parameters = property(lambda self: self._family.parameters)

    @cached_property
    def members(self):
        return self._table(self._family.members())

    def sample(self, count, seed=1):
        if not isinstance(count, int) or count < 1:
            raise ValueError(f"a sample holds at least one member, not {count!r}")
        if not isinstance(seed, int) or not 0 <= seed < 2**64:
            raise ValueError(f"a sample's seed is 0 to 2**64 - 1, not {seed!r}")
        return self._table(self._family.sample(count, seed))

    @staticmethod
    def _table(columns):
        table = pd.DataFrame({**columns["parameters"], "name": columns["name"],
                              "strategy": columns["strategy"]},
                             index=pd.Index(columns["combination"], name="combination"))
        return table

    def __str__(self):
        return self.text

    def __repr__(self):
        return f"Family({self.text!r})"

    def __eq__(self, other):
        return isinstance(other, Family) and other.text == self.text

    def __hash__(self):
        return hash(self.text)

    def __reduce__(self):
        return Family, (self.text,)


def _strategies(strategies):
    """The Strategy objects of what sweep takes, their table, and whether it was one strategy."""
    if isinstance(strategies, Family):
        strategies = strategies.members
    if isinstance(strategies, pd.DataFrame):
        if "strategy" not in strategies.columns:
            raise ValueError("a table of members to sweep has a column 'strategy'")
        listed = list(strategies["strategy"])
        if not listed:
            raise ValueError("sweep needs at least one strategy")
        if not all(isinstance(s, Strategy) for s in listed):
            raise TypeError("the column 'strategy' of a table to sweep holds Strategy objects")
        return listed, strategies.drop(columns="strategy"), False
    if isinstance(strategies, (Strategy, str)):
        played = [Strategy(strategies) if isinstance(strategies, str) else strategies]
        return played, _named(played), True
    if callable(strategies):
        raise TypeError("sweep plays strategies in the language; play() plays a function "
                        "course by course")
    try:
        listed = list(strategies)
    except TypeError:
        raise TypeError("sweep takes a Strategy, a strategy's text or a list of them, not "
                        + repr(strategies)) from None
    if not listed:
        raise ValueError("sweep needs at least one strategy")
    played = [_strategies(s)[0][0] if isinstance(s, (Strategy, str)) else _not_a_strategy(s)
              for s in listed]
    return played, _named(played), False


def _named(strategies):
    return pd.DataFrame({"name": [s.name for s in strategies]})


def _not_a_strategy(item):
    raise TypeError("a strategy to sweep is a Strategy or its text, not " + repr(item))


def _courses(courses):
    """The courses as the lab takes them: (first, end, None) for a run of indexes, (0, 0, picked)
    for any others."""
    if isinstance(courses, range) and courses.step == 1:
        if len(courses) and not (0 <= courses.start and courses.stop <= COURSES):
            raise ValueError(f"course indexes are 0 to {COURSES - 1}, not {courses}")
        return courses.start, max(courses.start, courses.stop), None
    picked = np.asarray(courses)
    if picked.ndim != 1:
        raise ValueError(f"courses are one row of indexes, not of shape {picked.shape}")
    if picked.size == 0:
        return 0, 0, None
    if not np.issubdtype(picked.dtype, np.integer):
        raise TypeError(f"course indexes are integers, not {picked.dtype}")
    if picked.min() < 0 or picked.max() >= COURSES:
        raise ValueError(f"course indexes are 0 to {COURSES - 1}, not {picked.min()} to "
                         f"{picked.max()}")
    return 0, 0, np.ascontiguousarray(picked, dtype=np.uint64)


class SweepResult:
    """Strategies played on many courses: a value per course (and per strategy).

    points     -- int32: the wave result in whole points
    crowns     -- float64: the same in Kcs at the book value of a point
    rounds     -- uint8: rounds played
    end        -- uint8: how the wave ended, an index into veloran.ENDS ("not ended",
                  "points exhausted", "shares exhausted")
    courses    -- int64: the course indexes, as given
    clock      -- str: the clock time "HH:MM:SS.CC" that deals each course
    strategies -- the strategies played, a row of each array for each when sweep was given
                  several or a family (shape strategies x courses), else the arrays are one row
    members    -- pandas: a row per strategy, its name, and for a family's members the
                  combination (the index) and the parameters' values
    """

    def __init__(self, strategies, members, courses, raw, single):
        self.strategies = strategies
        self.members = members
        self._courses = courses
        for name in ("points", "crowns", "rounds", "end"):
            setattr(self, name, raw[name][0] if single else raw[name])

    @cached_property
    def courses(self):
        if isinstance(self._courses, range):
            return np.arange(self._courses.start, self._courses.stop, dtype=np.int64)
        return self._courses.astype(np.int64)

    @cached_property
    def clock(self):
        return _veloran.clock_texts(self.courses.astype(np.uint64))

    def __repr__(self):
        what = (f"{len(self.strategies)} strategies" if self.points.ndim == 2
                else f"'{self.strategies[0].name}'" if self.strategies[0].name
                else "1 strategy")
        return f"<SweepResult of {what} on {self.points.shape[-1]} courses>"


def sweep(strategies, courses=range(COURSES), *, threads=None):
    """Plays strategies on many courses, on every core, and returns a SweepResult.

    strategies -- a Strategy or a strategy's text (the arrays are one row), or a list of them,
                  a Family (its every member) or a table of members (Family.members or
                  Family.sample, or rows of them): a row each
    courses    -- course indexes, 0 to 8639999 as veloran-lab --course every-clock counts them:
                  a range (the default: every course) or any integers, a NumPy array say,
                  played in the order given; sample_courses(N, seed) gives veloran-lab's
                  --course random sample
    threads    -- threads to play on, one per core by default; the results are the same for any

    The waves are played by veloran-lab's own sweep with the interpreter free for other threads;
    Ctrl+C stops it and raises KeyboardInterrupt.
    """
    played, members, single = _strategies(strategies)
    first, end, picked = _courses(courses)
    if threads is not None and (not isinstance(threads, int) or threads < 1):
        raise ValueError(f"threads is a number from 1, not {threads!r}")
    raw = _veloran.sweep(played, first, end, picked, threads or 0)
    kept = picked if picked is not None else range(first, end)
    return SweepResult(played, members, kept, raw, single)


def sample_courses(waves, seed=1):
    """The course indexes of veloran-lab's --course random --waves N --seed S, in its order:
    `waves` distinct courses (1 to 8640000), the first of the seed's own order of the day."""
    if not isinstance(waves, int) or not 1 <= waves <= COURSES:
        raise ValueError(f"a sample holds 1 to {COURSES} courses, not {waves!r}")
    if not isinstance(seed, int) or not 0 <= seed < 2**64:
        raise ValueError(f"a sample's seed is 0 to 2**64 - 1, not {seed!r}")
    return _veloran.sample_courses(waves, seed).astype(np.int64)


class Game(_veloran.Game):
    __doc__ = _veloran.Game.__doc__

    def result(self):
        """The wave result as the state stands: a Valuation (points, crowns, holdings)."""
        raw = self._valuation()
        return Valuation(raw["points"], raw["crowns"], pd.DataFrame(raw["holdings"]))
