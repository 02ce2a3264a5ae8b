// How the Kcs percentiles stay exact without keeping every wave's Kcs: a sweep of more than
// kKeepEveryKcs courses first plays a pilot, a fixed scattering of kPilotCourses of its courses,
// and from the pilot's Kcs picks for each percentile a range of values that holds the
// percentile and the bounds of its interval far beyond doubt (six standard deviations of the
// pilot's own order statistics on either side). The sweep then keeps only the values inside the
// ranges, with a count below each, which shows the percentile exactly as long as it lies in its
// range. Should one not (or a sweep be stopped early, on courses the pilot did not stand for),
// the tally says so, and a finished sweep plays the strategy again keeping every value.
#include "lab/sweep.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "lab/intervals.h"

namespace veloran::lab {

namespace {

constexpr std::uint64_t kPilotKey = 0x70696c6f74;
constexpr double kPilotMargin = 6;

// Courses are handed out in chunks: large enough that taking one costs nothing, small enough
// that the threads finish together and Ctrl+C is felt at once.
// A chunk's rounds are some ten rows a course, so their chunks are smaller.
std::uint64_t ChunkSize(std::uint64_t courses, unsigned threads, bool rounds) {
  return std::clamp<std::uint64_t>(courses / (16ULL * threads), 16, rounds ? 256 : 2048);
}

// A family's members are handed out with the chunks in blocks of so many waves a chunk at least.
constexpr std::uint64_t kWavesPerPiece = 2048;

// Chunks a thread may play ahead of the one being written before it waits for the writer:
// enough that every thread keeps busy while one chunk is late; and the most text waiting to be
// written, as long as the chunk next in line is not the one held back.
constexpr std::uint64_t kChunksAheadPerThread = 4;
constexpr std::size_t kMostTextWaiting = std::size_t{16} << 20;

struct PlayedCourses {
  std::uint64_t Courses = 0;
  bool Interrupted = false;
  std::chrono::steady_clock::time_point WorkersEnded;
};

// Plays courses at(0), at(1), ... at(count - 1) of the set, merging each piece of work into
// `tally` as it ends and handing the writers the texts of its chunk in order. A piece is a chunk
// of courses for every strategy, or for a family's members (no writers, no pairs) a chunk for a
// block of them, so that many members on few courses keep every thread busy too.
PlayedCourses PlayCourses(const std::vector<Strategy>& strategies, const CourseSet& courses,
                          std::uint64_t count,
                          const std::function<std::uint64_t(std::uint64_t)>& at, unsigned threads,
                          const SweepOptions& options, const std::vector<CourseWriter*>& writers,
                          const CourseSink& sink, SweepTally& tally) {
  bool rounds = false;
  for (const CourseWriter* w : writers) rounds = rounds || w->WantsRounds();
  const std::uint64_t chunkSize = ChunkSize(count, threads, rounds);
  const std::uint64_t chunks = (count + chunkSize - 1) / chunkSize;
  const std::size_t strategyCount = strategies.size();
  const bool together = !writers.empty() || !tally.Pairs.empty();
  const std::size_t blockSize =
      together
          ? strategyCount
          : std::clamp<std::size_t>((kWavesPerPiece + chunkSize - 1) / chunkSize, 1, strategyCount);
  const std::uint64_t blocks = (strategyCount + blockSize - 1) / blockSize;
  const std::uint64_t pieces = chunks * blocks;  // chunk by chunk, each block of one in turn
  threads =
      static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(pieces, 1)));

  std::mutex mutex;  // guards the tally, the texts, the failure and the counts below
  std::condition_variable changed;
  std::map<std::uint64_t, std::vector<std::string>> texts;  // finished chunks not yet written
  std::uint64_t written = 0;                                // chunks written
  std::size_t waiting = 0;                                  // bytes of the texts
  std::uint64_t playedWaves = 0;
  unsigned running = threads;
  std::exception_ptr failure;
  std::atomic<std::uint64_t> nextPiece{0};
  std::atomic<bool> failed{false};
  const auto stopped = [&] {
    return failed.load(std::memory_order_relaxed) ||
           (options.Stop != nullptr && options.Stop->load(std::memory_order_relaxed));
  };

  const auto play = [&] {
    GameState g;
    RoundRecorder recorder;
    std::vector<WaveOutcome> outcomes;
    std::vector<std::vector<RoundRecord>> records(rounds ? strategyCount : 0);
    for (;;) {
      if (stopped()) break;
      const std::uint64_t piece = nextPiece.fetch_add(1, std::memory_order_relaxed);
      if (piece >= pieces) break;
      const std::uint64_t chunk = piece / blocks;
      const std::size_t first = static_cast<std::size_t>(piece % blocks) * blockSize;
      const std::size_t end = std::min(strategyCount, first + blockSize);
      if (!writers.empty()) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
          return (chunk < written + kChunksAheadPerThread * threads &&
                  (chunk == written || waiting < kMostTextWaiting)) ||
                 failed.load();
        });
      }
      SweepTally part(end - first, together);
      for (std::size_t s = first; s < end; ++s) {
        part.Strategies[s - first].Kcs.KeepIn(tally.Strategies[s].Kcs.Ranges);
      }
      outcomes.resize(end - first);
      std::vector<std::string> chunkTexts(writers.size());
      const std::uint64_t last = std::min(count, (chunk + 1) * chunkSize);
      for (std::uint64_t j = chunk * chunkSize; j < last; ++j) {
        const std::uint64_t k = at(j);
        const std::uint32_t seed = CourseSeed(courses, k);
        for (std::size_t s = first; s < end; ++s) {
          recorder.Records.clear();
          outcomes[s - first] = PlayWave(strategies[s], seed, g, rounds ? &recorder : nullptr);
          if (rounds) records[s] = recorder.Records;
        }
        part.Add(k, outcomes);
        if (sink) sink(j, first, outcomes);
        for (std::size_t w = 0; w < writers.size(); ++w) {
          writers[w]->Format(chunkTexts[w], k, outcomes, records);
        }
      }
      const std::lock_guard lock(mutex);
      if (together) {
        tally.Merge(part);
      } else {
        for (std::size_t s = first; s < end; ++s) {
          tally.Strategies[s].Merge(part.Strategies[s - first]);
        }
      }
      playedWaves += (last - chunk * chunkSize) * (end - first);
      if (!writers.empty()) {
        for (const std::string& t : chunkTexts) waiting += t.size();
        texts.emplace(chunk, std::move(chunkTexts));
      }
      changed.notify_all();
    }
  };
  const auto work = [&] {
    try {
      play();
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failed.exchange(true)) failure = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    --running;
    changed.notify_all();
  };

  PlayedCourses result;
  std::vector<std::thread> pool;
  pool.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (...) {
    failed = true;
    for (std::thread& t : pool) t.join();
    throw;
  }
  const std::uint64_t allWaves = count * strategyCount;
  {
    std::unique_lock lock(mutex);
    for (;;) {
      while (!texts.empty() && texts.begin()->first == written) {
        const std::vector<std::string> ready = std::move(texts.begin()->second);
        texts.erase(texts.begin());
        lock.unlock();
        for (std::size_t w = 0; w < writers.size(); ++w) writers[w]->Write(ready[w]);
        lock.lock();
        for (const std::string& t : ready) waiting -= t.size();
        ++written;
        changed.notify_all();
      }
      if (running == 0) break;
      const std::uint64_t so_far = playedWaves;
      lock.unlock();
      if (options.Progress) options.Progress(so_far, allWaves);
      lock.lock();
      changed.wait_for(lock, std::chrono::milliseconds(200));
    }
    result.WorkersEnded = std::chrono::steady_clock::now();
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  result.Courses = strategyCount == 0 ? 0 : playedWaves / strategyCount;
  result.Interrupted = playedWaves < allWaves;
  if (options.Progress) options.Progress(playedWaves, allWaves);
  return result;
}

// The number of courses of the part a sweep plays, and the part's j-th.
std::uint64_t PartSize(const CourseSet& courses, const SweepOptions& options) {
  const CourseRange part = options.Courses.value_or(AllOf(courses));
  return options.Picked.empty() ? part.End - part.First : options.Picked.size();
}
std::uint64_t PartCourse(const CourseSet& courses, const SweepOptions& options, std::uint64_t j) {
  return options.Picked.empty() ? options.Courses.value_or(AllOf(courses)).First + j
                                : options.Picked[j];
}

// The ranges of Kcs values around each percentile of a sweep of n courses, from the pilot's
// values, which come sorted.
std::vector<KcsRange> RangesFromPilot(const std::vector<double>& pilot, std::uint64_t n) {
  std::vector<KcsRange> ranges;
  const auto m = static_cast<double>(pilot.size());
  for (const int percent : kPercentiles) {
    const double q = percent / 100.0;
    const double spread = std::sqrt(q * (1 - q));
    // The pilot's ranks of the quantile, and of the interval's bounds in a sweep of n.
    const double half =
        kPilotMargin * spread * std::sqrt(m) + kZ95 * spread * m / std::sqrt(double(n)) + 2;
    const double low = std::floor(q * m - half);
    const double high = std::ceil(q * m + half);
    KcsRange range;
    if (low >= 1) range.Low = pilot[static_cast<std::size_t>(low) - 1];
    if (high <= m) range.High = pilot[static_cast<std::size_t>(high) - 1];
    const auto inside = std::upper_bound(pilot.begin(), pilot.end(), range.High) -
                        std::lower_bound(pilot.begin(), pilot.end(), std::max(range.Low, 0.0));
    const auto zeros = std::upper_bound(pilot.begin(), pilot.end(), 0.0) - pilot.begin();
    // Zeros are counted, not kept.
    range.Share = static_cast<double>(inside - (range.Low <= 0 ? zeros : 0)) / m;
    ranges.push_back(range);
  }
  return ranges;
}

}  // namespace

bool KcsPercentilesShown(StrategyTally& t) {
  for (const int percent : kPercentiles) {
    const PercentileRanks ranks = RanksOfPercentile(t.Waves, percent);
    for (const std::uint64_t rank : {ranks.Rank, ranks.Low, ranks.High}) {
      if (!t.Kcs.Ranked(rank)) return false;
    }
  }
  return true;
}

unsigned DefaultThreads() {
  // The processors this process may run on, which a batch system's job or taskset may make
  // fewer than the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::vector<std::vector<KcsRange>>> PilotKcsRanges(
    const std::vector<Strategy>& strategies, const CourseSet& courses,
    const SweepOptions& options) {
  const unsigned threads = options.Threads == 0 ? DefaultThreads() : options.Threads;
  const std::uint64_t n = PartSize(courses, options);
  const std::uint64_t m = std::min(options.PilotCourses, n);
  const Permutation scatter(n, kPilotKey);
  SweepTally pilot(strategies.size());
  const PlayedCourses played = PlayCourses(
      strategies, courses, m,
      [&](std::uint64_t j) { return PartCourse(courses, options, scatter(j)); }, threads, options,
      {}, {}, pilot);
  if (played.Interrupted) return std::nullopt;
  std::vector<std::vector<KcsRange>> ranges;
  for (const StrategyTally& t : pilot.Strategies) {
    std::vector<double> values(t.Kcs.Zeros, 0.0);
    values.insert(values.end(), t.Kcs.Kept[0].begin(), t.Kcs.Kept[0].end());
    std::sort(values.begin(), values.end());
    ranges.push_back(RangesFromPilot(values, n));
  }
  return ranges;
}

bool PlayAgainForKcsPercentiles(const std::vector<Strategy>& strategies, const CourseSet& courses,
                                SweepTally& tally, const SweepOptions& options) {
  const unsigned threads = options.Threads == 0 ? DefaultThreads() : options.Threads;
  const std::uint64_t n = PartSize(courses, options);
  const auto inOrder = [&](std::uint64_t j) { return PartCourse(courses, options, j); };
  for (std::size_t s = 0; s < strategies.size(); ++s) {
    if (KcsPercentilesShown(tally.Strategies[s])) continue;
    SweepTally again(1);
    again.Strategies[0].Values.UseTable();
    if (PlayCourses({strategies[s]}, courses, n, inOrder, threads, options, {}, {}, again)
            .Interrupted) {
      return false;
    }
    tally.Strategies[s] = std::move(again.Strategies[0]);
  }
  return true;
}

SweepResult RunSweep(const std::vector<Strategy>& strategies, const CourseSet& courses,
                     const SweepOptions& options) {
  const unsigned threads = options.Threads == 0 ? DefaultThreads() : options.Threads;
  const std::uint64_t n = PartSize(courses, options);
  const auto inOrder = [&](std::uint64_t j) { return PartCourse(courses, options, j); };

  SweepResult result;
  result.Tally = SweepTally(strategies.size(), !options.Members);
  std::optional<std::vector<std::vector<KcsRange>>> ranges = options.KcsRanges;
  if (options.Members) {
    ranges = std::vector<std::vector<KcsRange>>(strategies.size());  // no Kcs kept
  } else {
    for (StrategyTally& t : result.Tally.Strategies) t.Values.UseTable();
    if (!ranges && n > options.KeepEveryKcs) {
      ranges = PilotKcsRanges(strategies, courses, options);
      if (!ranges) {
        result.Interrupted = true;
        result.WorkersEnded = std::chrono::steady_clock::now();
        return result;
      }
    }
  }
  if (ranges) {
    for (std::size_t s = 0; s < strategies.size(); ++s) {
      result.Tally.Strategies[s].Kcs.KeepIn(ranges->at(s), n);
    }
  }
  const PlayedCourses played = PlayCourses(strategies, courses, n, inOrder, threads, options,
                                           options.Writers, options.Sink, result.Tally);
  result.Played = played.Courses;
  result.Interrupted = played.Interrupted;
  result.WorkersEnded = played.WorkersEnded;
  // With ranges given, the sweep is one part of several, and its ranks are not the whole's.
  if (result.Interrupted || options.KcsRanges || options.Members) return result;
  PlayAgainForKcsPercentiles(strategies, courses, result.Tally, options);
  return result;
}

}  // namespace veloran::lab
