// Families of strategies as the lab reads them: their parameters, and their members as columns.
#include <pybind11/stl.h>

#include <string>
#include <string_view>
#include <vector>

#include "lab/family.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

// The members as columns: the combinations, each parameter's values, the names, the strategies.
py::dict MemberColumns(const lab::Family& family, const std::vector<lab::Member>& members) {
  std::vector<std::uint64_t> combination;
  // Laid out by parameter first, then by member: two parameters and three members give two lists
  // of three values.
  std::vector<std::vector<int>> values(family.Parameters().size());
  std::vector<std::string> names;
  std::vector<lab::Strategy> strategies;
  // All columns grow in the same pass, so entry i of each belongs to the same member. Values must
  // follow the order of the family's parameters, since p indexes both.
  for (const lab::Member& m : members) {
    combination.push_back(m.Index);
    for (std::size_t p = 0; p < values.size(); ++p) values[p].push_back(m.Values[p]);
    names.push_back(m.Rules.Name);
    strategies.push_back(m.Rules);
  }
  py::dict parameters;
  for (std::size_t p = 0; p < values.size(); ++p) {
    parameters[py::str(family.Parameters()[p].Name)] = values[p];
  }
  return py::dict(py::arg("combination") = combination, py::arg("parameters") = parameters,
                  py::arg("name") = names, py::arg("strategy") = strategies);
}

}  // namespace

void BindFamily(py::module_& m) {
  // The strategy column converts only if lab::Strategy is registered with pybind11 too by the time
  // members or sample is called.
  py::class_<lab::Family>(m, "Family")
      .def(py::init([](std::string_view text) { return lab::ParseFamily(text); }), py::arg("text"))
      .def_readonly("name", &lab::Family::Name)
      .def_property_readonly("text", &lab::Family::Text)
      .def_property_readonly("combinations", &lab::Family::Combinations)
      .def_property_readonly("parameters",
                             [](const lab::Family& f) {
                               // Built anew at each read, so changing the dict in Python leaves
                               // the family as it was. It holds each parameter's own list of
                               // values, where MemberColumns gives one value per member.
                               py::dict parameters;
                               for (const lab::Parameter& p : f.Parameters()) {
                                 parameters[py::str(p.Name)] = p.Values;
                               }
                               return parameters;
                             })
      .def("members", [](const lab::Family& f) { return MemberColumns(f, f.Members()); })
      .def(
          "sample",
          [](const lab::Family& f, std::uint64_t count, std::uint64_t seed) {
            return MemberColumns(f, f.Sample(count, seed));
          },
          py::arg("count"), py::arg("seed"));
}

}  // namespace veloran::python
