"""veloran.sweep on a Dask cluster (dask.distributed).

    >>> from distributed import Client, LocalCluster
    >>> import veloran, veloran.dask
    >>> client = Client(LocalCluster(n_workers=4, threads_per_worker=1))
    >>> # or Client("tcp://scheduler:8786"), a cluster whose workers import veloran
    >>> result = veloran.dask.sweep(strategies, courses=range(veloran.COURSES), client=client)

The courses, and the strategies eight at a time, are split into tasks; each task is a
veloran.sweep on one thread of a worker, and the parts are put back in place, so the result
equals veloran.sweep's on one machine, value for value.
"""

import math

import numpy as np
from distributed import as_completed, get_client

from . import COURSES, SweepResult, _courses, _strategies
from . import sweep as _sweep

__all__ = ["sweep"]

# Strategies a task plays together, as the lab plays them in one of its sweeps.
_STRATEGIES_PER_TASK = 8
# Fewer courses than this a task would cost the cluster more to hand out than to play.
_FEWEST_COURSES_PER_TASK = 1000


def _play(strategies, courses):
    result = _sweep(strategies, courses=courses, threads=1)
    return result.points, result.crowns, result.rounds, result.end


def _runs(count, parts):
    """`parts` near-equal runs of 0..count-1, as (first, end)."""
    bounds = [count * p // parts for p in range(parts + 1)]
    return [(a, b) for a, b in zip(bounds, bounds[1:]) if a < b]


def sweep(strategies, courses=range(COURSES), *, client=None, tasks=None):
    """veloran.sweep(strategies, courses) played on a Dask cluster; the same SweepResult.

    client -- a distributed.Client; the current one (distributed.get_client()) when None
    tasks  -- about how many tasks to split the work into; by default four for each thread of
              the cluster's workers, none of fewer than a thousand courses
    """
    client = client if client is not None else get_client()
    played, members, single = _strategies(strategies)
    first, end, picked = _courses(courses)
    count = len(picked) if picked is not None else end - first
    groups = [played[i:i + _STRATEGIES_PER_TASK]
              for i in range(0, len(played), _STRATEGIES_PER_TASK)]
    if tasks is None:
        tasks = 4 * max(1, sum(client.nthreads().values()))
    if not isinstance(tasks, int) or tasks < 1:
        raise ValueError(f"tasks is a number from 1, not {tasks!r}")
    parts = max(1, min(math.ceil(tasks / len(groups)),
                       math.ceil(count / _FEWEST_COURSES_PER_TASK)))
    runs = _runs(count, parts)

    shape = (len(played), count)
    columns = (np.empty(shape, np.int32), np.empty(shape, np.float64),
               np.empty(shape, np.uint8), np.empty(shape, np.uint8))
    places = {}
    for g, group in enumerate(groups):
        for a, b in runs:
            part = picked[a:b] if picked is not None else range(first + a, first + b)
            future = client.submit(_play, group, part, pure=False)
            places[future] = (g * _STRATEGIES_PER_TASK, g * _STRATEGIES_PER_TASK + len(group),
                              a, b)
    for future, values in as_completed(places, with_results=True):
        top, bottom, a, b = places.pop(future)
        for column, part in zip(columns, values):
            column[top:bottom, a:b] = part
    raw = dict(zip(("points", "crowns", "rounds", "end"), columns))
    kept = picked if picked is not None else range(first, end)
    return SweepResult(played, members, kept, raw, single)
