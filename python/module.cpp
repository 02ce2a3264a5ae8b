// The C++ half of the Python package veloran: the model and the lab as Python sees them. The
// package around it (veloran/__init__.py) turns what this returns into pandas and NumPy objects.
#include <pybind11/operators.h>
#include <pybind11/stl.h>

#include <vector>

#include "core/enterprise_table.h"
#include "core/random.h"
#include "lab/family.h"
#include "lab/strategy.h"
#include "market/real6_in_double.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

// Raises the module's exception `name` with `message` and the attributes given.
void Raise(const char* name, const char* message, const py::dict& attributes) {
  // The class is looked up by name at the time of raising, so each name passed in must be an
  // attribute that the module's start-up has set. The instance is built first because the
  // attributes have to be on it before Python code catches it.
  const py::object type = py::module_::import("veloran._veloran").attr(name);
  const py::object error = type(message);
  for (const auto& [key, value] : attributes) error.attr(key) = value;
  // PyErr_SetObject takes its own references, so the local handles may go at the end of the
  // function. It only sets the error; returning from the translator afterwards is what hands it to
  // the caller in Python.
  PyErr_SetObject(type.ptr(), error.ptr());
}

}  // namespace

// Turns the three optional arguments into one Course. A clock text and an index both become a
// TimeOfDay and share the seeding below, so equal times give equal seeds.
Course ChooseCourse(const std::optional<std::string>& course,
                    const std::optional<std::string>& clock,
                    const std::optional<std::int64_t>& index) {
  // Each has_value() counts as 0 or 1, so two arguments add up to 2 and are refused, even course
  // "standard" beside a clock. A sum of 0 is allowed and means the standard course.
  if (static_cast<int>(course.has_value()) + clock.has_value() + index.has_value() > 1) {
    throw py::value_error("give one of course, clock and index");
  }
  if (course && *course != "standard") {
    throw py::value_error("course is \"standard\"; for the random course give clock= or index=");
  }
  TimeOfDay time;
  if (clock) {
    const std::optional<TimeOfDay> parsed = ParseTimeOfDay(*clock);
    if (!parsed) throw py::value_error("not a clock time HH:MM:SS.CC: " + *clock);
    time = *parsed;
  } else if (index) {
    // The range is tested on the signed 64-bit value, before the cast below: as a std::uint32_t,
    // -1 would turn into 4294967295.
    if (*index < 0 || *index >= kClockTimes) {
      throw py::value_error("a course index is 0 to " + std::to_string(kClockTimes - 1) + ", not " +
                            std::to_string(*index));
    }
    time = ClockTimeAt(static_cast<std::uint32_t>(*index));
  } else {
    // Reached with no argument at all as well as with course "standard"; the default Course stands
    // for both.
    return Course{};
  }
  Random random;
  // The seed is read from random.RandomSeed right after the seeding and before any number is
  // drawn, since a draw would move it on.
  SeedFromClock(random, time);
  return Course{random.RandomSeed, ClockText(time)};
}

// Gives the enterprise's number, 1 to EnterpriseCount, from a Python string or integer. Inside the
// function 0 means "not found", and both branches leave it for the shared error at the end, so
// callers can index the 1-based tables with the result.
int EnterpriseOf(py::handle enterprise) {
  int s = 0;
  if (py::isinstance<py::str>(enterprise)) {
    s = lab::FindEnterprise(enterprise.cast<std::string>());
  } else if (PyIndex_Check(enterprise.ptr()) != 0 && !py::isinstance<py::bool_>(enterprise)) {
    // Anything with __index__ gets here, NumPy integers included, but not bool, or True would mean
    // enterprise 1. With nullptr as the second argument an oversized integer is clipped to the
    // Py_ssize_t limits instead of raising, and then fails the range test.
    const Py_ssize_t n = PyNumber_AsSsize_t(enterprise.ptr(), nullptr);
    // -1 is also a valid conversion result, so only a pending Python error tells a failing
    // __index__ from a real -1.
    if (n == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    s = n >= 1 && n <= EnterpriseCount ? static_cast<int>(n) : 0;
  } else {
    throw py::type_error("an enterprise is its number 1-32 or its name, not " +
                         py::repr(enterprise).cast<std::string>());
  }
  if (s == 0) {
    throw py::value_error("no enterprise " + py::repr(enterprise).cast<std::string>() +
                          " (1-32 or a name)");
  }
  return s;
}

// Checks one order's points by type and range alone; whether they fit the block and the points
// left is decided when the order is entered. 0 passes and stands for no order.
int PointsOf(py::handle points) {
  if (PyIndex_Check(points.ptr()) == 0 || py::isinstance<py::bool_>(points)) {
    throw py::type_error("points are a whole number, not " + py::repr(points).cast<std::string>());
  }
  const Py_ssize_t n = PyNumber_AsSsize_t(points.ptr(), nullptr);
  // A real -1 has no error pending and goes on to the range test, as do integers clipped to the
  // limits of Py_ssize_t.
  if (n == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  // The points field of the dialog holds four digits.
  if (n < 0 || n > 9999) {
    throw py::value_error("an order is 0 to 9999 points, not " + std::to_string(n));
  }
  return static_cast<int>(n);
}

// Builds the exception and leaves the throwing to the caller. A verdict other than NotEnoughPoints
// is worded as a block error, so Accepted must not be passed in.
OrderRefused Refusal(const GameState& g, int s, int points, OrderRefusal verdict) {
  const std::string order =
      std::string(Enterprises().EnterpriseName[s]) + " " + std::to_string(points) + " points: ";
  // The dialog's own words in brackets, as the player would read them.
  if (verdict == OrderRefusal::NotEnoughPoints) {
    // Points already booked on this enterprise count as available, because a new order replaces
    // the old one. With 200 points remaining and 300 booked here, the message names 500.
    const Real6 available = g.RemainingPoints + g.OrderPoints[s];
    return OrderRefused(s, points, verdict,
                        order + "more than the " + std::to_string(TruncToInt(available)) +
                            " points left (\"Tolik bodu nemate k dispozici.\")");
  }
  return OrderRefused(s, points, verdict,
                      order + "not a whole number of blocks of " +
                          std::to_string(TruncToInt(g.BlockPoints[s])) +
                          " points (\"Pocet bodu neni nasobkem kurzu.\")");
}

void BindStrategy(py::module_& m) {
  py::class_<lab::Strategy>(m, "Strategy", R"(A strategy in the lab's language.

Strategy(text) parses the text, one rule a line, as veloran-lab reads a strategy file:

    name: three blocks, then follow
    round 1: Banka 300, Automobilka 300, Pivovar 300
    round 2+: follow-accepted
    then: most-shares-per-point

A faulty line raises StrategyError with its line and column. str(strategy) is the strategy
written back in the language; strategies compare equal when they order alike.)")
      .def(py::init([](std::string_view text) { return lab::ParseStrategy(text); }),
           py::arg("text"))
      .def_property_readonly(
          "name", [](const lab::Strategy& s) { return s.Name; },
          "The name given on its 'name:' line, empty without one.")
      .def_property_readonly("text", &lab::FormatStrategy,
                             "The strategy written in the language (what str() gives).")
      .def("__str__", &lab::FormatStrategy)
      .def("__repr__",
           [](const lab::Strategy& s) {
             // Python's repr of the text escapes its line breaks and quotes, so a strategy of
             // several lines shows as one line that can be pasted back as a call.
             return "Strategy(" + py::repr(py::str(lab::FormatStrategy(s))).cast<std::string>() +
                    ")";
           })
      .def(py::self == py::self)
      .def("__hash__",
           [](const lab::Strategy& s) { return py::hash(py::str(lab::FormatStrategy(s))); })
      // By its text, so that a strategy travels to other processes (Dask workers) whole.
      .def(py::pickle(
          [](const lab::Strategy& s) { return py::make_tuple(lab::FormatStrategy(s)); },
          [](const py::tuple& state) { return lab::ParseStrategy(state[0].cast<std::string>()); }));
}

}  // namespace veloran::python

PYBIND11_MODULE(_veloran, m) {
  namespace py = pybind11;
  using namespace veloran;
  using namespace veloran::python;
  m.doc() = "The model and the strategy lab of VELORAN, in C++ (use the package veloran).";
  m.attr("__version__") = VELORAN_VERSION;

  // py::exception creates a Python class derived from ValueError and stores it in the module. The
  // C++ handle is a temporary; the module's attribute keeps the class alive, and Raise finds it
  // there by this same name.
  py::exception<lab::StrategyError>(m, "StrategyError", PyExc_ValueError).doc() =
      "A strategy that does not parse: .line and .column (from 1) and .message.";
  py::exception<lab::FamilyError>(m, "FamilyError", PyExc_ValueError).doc() =
      "A family too large to list whole (sample it), or whose where lines keep too few members "
      "for a sample.";
  py::exception<OrderRefused>(m, "OrderRefused", PyExc_ValueError).doc() =
      "An order the points dialog would refuse: .enterprise, .points and .reason "
      "('not enough points' or 'not a block multiple').";
  // A translator is used because these exceptions carry attributes beyond their message. A type
  // that no catch names leaves the lambda again, and pybind11 then tries its other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const lab::StrategyError& e) {
      Raise("StrategyError", e.what(),
            py::dict(py::arg("line") = e.Line(), py::arg("column") = e.Column(),
                     py::arg("message") = e.Message()));
    } catch (const lab::FamilyError& e) {
      Raise("FamilyError", e.what(), py::dict());
    } catch (const OrderRefused& e) {
      Raise("OrderRefused", e.what(),
            py::dict(py::arg("enterprise") = e.Enterprise(), py::arg("points") = e.Points(),
                     py::arg("reason") = e.Reason() == OrderRefusal::NotEnoughPoints
                                             ? "not enough points"
                                             : "not a block multiple"));
    }
  });

  m.def(
      "enterprise_table",
      [] {
        const EnterpriseTable& table = Enterprises();
        std::vector<std::string> names;
        std::vector<double> popularity;
        std::vector<double> capital;
        // The tables count from 1 and the columns from 0, so enterprise 1 lands in row 0 and
        // enterprise 32 in row 31.
        for (int s = 1; s <= EnterpriseCount; ++s) {
          names.emplace_back(table.EnterpriseName[s]);
          popularity.push_back(ToDouble(table.Popularity[s]));
          capital.push_back(ToDouble(table.CapitalOffered[s]));
        }
        return py::dict(py::arg("name") = names, py::arg("popularity") = popularity,
                        py::arg("capital_offered") = capital);
      },
      "The constant table of the 32 enterprises, as columns.");
  // Strategy is registered before the functions that take one, so that pybind11 can write its
  // Python name into their signatures.
  BindStrategy(m);
  BindWave(m);
  BindGame(m);
  BindSweep(m);
  BindFamily(m);
}
