#include "lab/sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace veloran::lab {

namespace {

// Courses are handed out in chunks: large enough that taking one costs nothing, small enough
// that the threads finish together and Ctrl+C is felt at once.
std::uint64_t ChunkSize(std::uint64_t courses, unsigned threads) {
  return std::clamp<std::uint64_t>(courses / (16ULL * threads), 16, 2048);
}

// SplitMix64: a well-mixed 64-bit value for each sample index.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t ClockIndex(const CourseSet& courses, std::uint64_t k) {
  if (courses.Kind == CourseKind::Random)
    return Mix(courses.SampleSeed * kClockTimes + k) % kClockTimes;
  return k;
}

}  // namespace

CourseSet StandardCourse() {
  return CourseSet{CourseKind::Standard, 1, 0};
}

CourseSet RandomCourses(std::uint64_t waves, std::uint64_t seed) {
  return CourseSet{CourseKind::Random, waves, seed};
}

CourseSet EveryClock(std::optional<std::uint64_t> limit) {
  return CourseSet{CourseKind::EveryClock,
                   limit ? std::min<std::uint64_t>(*limit, kClockTimes) : kClockTimes, 0};
}

TimeOfDay CourseClock(const CourseSet& courses, std::uint64_t k) {
  return ClockTimeAt(static_cast<std::uint32_t>(ClockIndex(courses, k)));
}

std::uint32_t CourseSeed(const CourseSet& courses, std::uint64_t k) {
  if (courses.Kind == CourseKind::Standard) return StandardSeed;
  Random random;
  SeedFromClock(random, CourseClock(courses, k));
  return random.RandomSeed;
}

unsigned DefaultThreads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

SweepResult RunSweep(const std::vector<Strategy>& strategies, const CourseSet& courses,
                     unsigned threads, const ProgressFn& progress, const std::atomic<bool>* stop) {
  if (threads == 0) threads = DefaultThreads();
  const std::uint64_t chunkSize = ChunkSize(courses.Count, threads);
  const std::uint64_t chunks = (courses.Count + chunkSize - 1) / chunkSize;
  threads =
      static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(chunks, 1)));

  SweepResult result;
  result.Runs.resize(strategies.size());
  for (StrategyRun& run : result.Runs) run.Records.resize(courses.Count);

  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> played{0};
  std::atomic<unsigned> running{threads};
  std::mutex doneMutex;
  std::condition_variable done;
  std::vector<std::vector<std::array<RoundTally, kTrackedRounds>>> tallies(
      threads, std::vector<std::array<RoundTally, kTrackedRounds>>(strategies.size()));

  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  const auto play = [&](unsigned worker) {
    GameState g;
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) break;
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
      const std::uint64_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) break;
      const std::uint64_t end = std::min(courses.Count, (chunk + 1) * chunkSize);
      for (std::uint64_t k = chunk * chunkSize; k < end; ++k) {
        const std::uint32_t seed = CourseSeed(courses, k);
        for (std::size_t s = 0; s < strategies.size(); ++s) {
          const WaveOutcome outcome = PlayWave(strategies[s], seed, g);
          result.Runs[s].Records[k] = outcome.Record;
          auto& tally = tallies[worker][s];
          for (std::size_t r = 0; r < tally.size(); ++r) {
            tally[r].Placed += outcome.Tally[r].Placed;
            tally[r].Accepted += outcome.Tally[r].Accepted;
          }
        }
      }
      played.fetch_add(end - chunk * chunkSize, std::memory_order_relaxed);
    }
  };
  const auto work = [&](unsigned worker) {
    try {
      play(worker);
    } catch (...) {
      const std::lock_guard lock(doneMutex);
      if (!failed.exchange(true)) failure = std::current_exception();
    }
    if (running.fetch_sub(1) == 1) {
      const std::lock_guard lock(doneMutex);
      done.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work, t);
  {
    std::unique_lock lock(doneMutex);
    while (
        !done.wait_for(lock, std::chrono::milliseconds(200), [&] { return running.load() == 0; })) {
      if (progress) progress(played.load(), courses.Count);
    }
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(played.load(), courses.Count);

  // Whole numbers only: the sum is the same whichever thread counted what.
  for (std::size_t s = 0; s < strategies.size(); ++s) {
    for (unsigned t = 0; t < threads; ++t) {
      for (std::size_t r = 0; r < kTrackedRounds; ++r) {
        result.Runs[s].Tally[r].Placed += tallies[t][s][r].Placed;
        result.Runs[s].Tally[r].Accepted += tallies[t][s][r].Accepted;
      }
    }
  }
  result.Played = played.load();
  result.Interrupted = result.Played < courses.Count;
  return result;
}

}  // namespace veloran::lab
