// Strategies played on many courses by the lab's sweep, on every core with the interpreter free,
// each wave's result written straight into NumPy arrays.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/random.h"
#include "lab/courses.h"
#include "lab/strategy.h"
#include "lab/sweep.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

// Where a sweep writes: a row of `courses` values per strategy.
struct Columns {
  std::int32_t* Points;
  double* Crowns;
  std::uint8_t* Rounds;
  std::uint8_t* End;
  std::uint64_t Courses;
};

template <typename T>
T* Data(py::array_t<T>& array) {
  return array.mutable_data();
}

py::dict Sweep(const std::vector<lab::Strategy>& strategies, std::uint64_t first, std::uint64_t end,
               const std::optional<py::array_t<std::uint64_t>>& picked, unsigned threads) {
  lab::SweepOptions options;
  options.Threads = threads;
  std::uint64_t courses = end - first;
  if (picked) {
    if (picked->ndim() != 1 ||
        (picked->strides(0) != sizeof(std::uint64_t) && picked->size() > 1)) {
      throw py::value_error("picked courses come as one contiguous row");
    }
    courses = static_cast<std::uint64_t>(picked->size());
    options.Picked = std::span(picked->data(), courses);
  } else {
    options.Courses = lab::CourseRange{first, end};
  }
  const auto rows = static_cast<py::ssize_t>(strategies.size());
  const std::vector<py::ssize_t> shape{rows, static_cast<py::ssize_t>(courses)};
  py::array_t<std::int32_t> points(shape);
  py::array_t<double> crowns(shape);
  py::array_t<std::uint8_t> rounds(shape);
  py::array_t<std::uint8_t> ends(shape);
  const Columns out{Data(points), Data(crowns), Data(rounds), Data(ends), courses};

  // Ctrl+C reaches the interpreter's main thread only: there the sweep looks for it between
  // chunks of courses and stops, and the KeyboardInterrupt is raised once the threads are done.
  std::atomic<bool> stop{false};
  options.Stop = &stop;
  const bool mainThread = py::module_::import("threading")
                              .attr("current_thread")()
                              .is(py::module_::import("threading").attr("main_thread")());
  if (mainThread) {
    options.Progress = [&stop](std::uint64_t, std::uint64_t) {
      const py::gil_scoped_acquire interpreter;
      if (PyErr_CheckSignals() != 0) stop = true;
    };
  }
  // The strategies are played as a family's members: the arrays hold every wave's figures, and
  // the sweep's own tally keeps nothing that grows with the courses or with pairs of strategies.
  options.Members = true;
  options.Sink = [&out](std::uint64_t place, std::size_t firstStrategy,
                        const std::vector<lab::WaveOutcome>& outcomes) {
    for (std::size_t s = 0; s < outcomes.size(); ++s) {
      const std::uint64_t at = (firstStrategy + s) * out.Courses + place;
      const lab::WaveRecord& r = outcomes[s].Record;
      out.Points[at] = r.Points;
      out.Crowns[at] = r.Crowns;
      out.Rounds[at] = r.Rounds;
      out.End[at] = r.End;
    }
  };
  bool finished = true;
  {
    const py::gil_scoped_release others;
    finished = !lab::RunSweep(strategies, lab::EveryClock(), options).Interrupted;
  }
  if (PyErr_Occurred() != nullptr) throw py::error_already_set();
  if (!finished) throw std::logic_error("a sweep stopped without a reason");
  return py::dict(py::arg("points") = points, py::arg("crowns") = crowns,
                  py::arg("rounds") = rounds, py::arg("end") = ends);
}

// The clock texts "HH:MM:SS.CC" of courses given by index.
py::array ClockTexts(const py::array_t<std::uint64_t>& courses) {
  constexpr std::size_t kWidth = 11;
  const auto n = courses.size();
  py::array texts(py::dtype("<U11"), std::vector<py::ssize_t>{n});
  auto* out = static_cast<char32_t*>(texts.mutable_data());
  const auto in = courses.unchecked<1>();
  for (py::ssize_t i = 0; i < n; ++i) {
    const std::string text = ClockText(ClockTimeAt(static_cast<std::uint32_t>(in(i))));
    for (std::size_t c = 0; c < kWidth; ++c) {
      out[static_cast<std::size_t>(i) * kWidth + c] = static_cast<unsigned char>(text[c]);
    }
  }
  return texts;
}

// The clock indexes of the first `waves` courses of veloran-lab's random sample `seed`.
py::array_t<std::uint64_t> SampleCourses(std::uint64_t waves, std::uint64_t seed) {
  const lab::CourseSet sample = lab::RandomCourses(waves, seed);
  py::array_t<std::uint64_t> indexes(static_cast<py::ssize_t>(waves));
  auto out = indexes.mutable_unchecked<1>();
  {
    const py::gil_scoped_release others;
    for (std::uint64_t k = 0; k < waves; ++k) {
      out(static_cast<py::ssize_t>(k)) = lab::ClockIndex(sample, k);
    }
  }
  return indexes;
}

}  // namespace

void BindSweep(py::module_& m) {
  m.def("sweep", &Sweep, py::arg("strategies"), py::arg("first"), py::arg("end"),
        py::arg("picked").none(true), py::arg("threads"),
        "Plays every strategy on the courses first..end-1 of every clock time (or on those "
        "picked), on `threads` threads (0: every core); a row of each figure per strategy.");
  m.def("clock_texts", &ClockTexts, py::arg("courses"),
        "The clock times HH:MM:SS.CC of the courses, as --course every-clock counts them.");
  m.def("sample_courses", &SampleCourses, py::arg("waves"), py::arg("seed"),
        "The courses of veloran-lab's --course random --waves N --seed S, in its order.");
}

}  // namespace veloran::python
