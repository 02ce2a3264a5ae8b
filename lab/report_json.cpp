// The JSON document. Its keys come in alphabetical order, the streamed courses first.
#include <nlohmann/json.hpp>

#include "lab/report.h"
#include "lab/report_format.h"

namespace veloran::lab {

namespace {

using nlohmann::json;

// The map runs in ascending order of value, so the pairs come out sorted: {120: 3, 121: 5} becomes
// [[120,3],[121,5]]. Starting from json::array() makes an empty map an empty list, where a default
// json would be dumped as null.
json Distribution(const std::map<std::int32_t, std::uint64_t>& values) {
  json list = json::array();
  for (const auto& [value, waves] : values) list.push_back({value, waves});
  return list;
}

// The lower end comes first: an interval from 95.5 to 104.5 becomes [95.5,104.5].
json Range(const Interval& r) {
  return json::array({r.Low, r.High});
}

// A null `rounds` leaves the "orders" member out, while an empty vector still writes it, as an
// empty list. Format passes the address of the strategy's own records, so a streamed course has
// the member even when no order was placed.
json CourseResult(const WaveOutcome& outcome, const std::vector<RoundRecord>* rounds) {
  const WaveRecord& r = outcome.Record;
  json c = {{"points", r.Points}, {"kcs", r.Crowns}, {"rounds", r.Rounds}, {"end", r.End}};
  if (rounds != nullptr) {
    json orders = json::array();
    for (const RoundRecord& o : *rounds) {
      orders.push_back({{"round", o.Round},
                        {"enterprise", o.Enterprise},
                        {"block_shares", o.BlockShares},
                        {"block_points", o.BlockPoints},
                        {"points", o.OrderPoints},
                        {"shares", o.OrderShares},
                        {"accepted", o.Accepted},
                        {"points_left", o.PointsLeft}});
    }
    c["orders"] = orders;
  }
  return c;
}

// What every document says first: the program, its command line and the courses.
json Document(const RunInfo& run) {
  const CourseSet& courses = run.Courses;
  // A default json is null; the first assignment through a string key turns it into an object.
  // Finish and WriteRankingJson then add their own members to the one returned.
  json doc;
  doc["version"] = VELORAN_VERSION;
  doc["command_line"] = run.CommandLine;
  // "exact" can be true while "every_course" is false: figures that are not a sample are exact
  // over the chosen courses, even when those are fewer than kClockTimes.
  doc["courses"] = {{"kind", CourseKindName(courses.Kind)},
                    {"count", courses.Count},
                    {"played", run.Played},
                    {"interrupted", run.Interrupted},
                    {"exact", !IsSample(courses, run.Played)},
                    {"every_course", run.Played == kClockTimes}};
  // The seed is written for random courses or when a sample index is set, so a reader of the
  // document must expect the member to be missing otherwise.
  if (courses.Kind == CourseKind::Random || courses.SampleIndex) {
    doc["courses"]["sample_seed"] = courses.SampleSeed;
  }
  if (courses.SampleIndex) doc["courses"]["sample_index"] = *courses.SampleIndex;
  return doc;
}

// A best or worst course.
json CourseOf(const CourseSet& courses, const Extreme& e, std::uint64_t ties) {
  // Seed and clock are worked out from the course number by the same calls that Format makes, so
  // they agree with those in the streamed entry of that course.
  json c = {{"points", e.Points},
            {"kcs", e.Crowns},
            {"seed", CourseSeed(courses, e.Course)},
            {"ties", ties}};
  if (courses.Kind != CourseKind::Standard) c["clock"] = ClockText(CourseClock(courses, e.Course));
  return c;
}

}  // namespace

// With `rounds` on, the object and its "waves" list are opened at once and stay open until Finish
// closes them. The order of calls is therefore constructor, any number of Format and Write, then
// Finish once; without Finish the output is not valid JSON.
JsonReport::JsonReport(std::ostream& out, const CourseSet& courses, bool rounds)
    : out_(out), courses_(courses), rounds_(rounds) {
  if (rounds_) out_ << "{\n  \"waves\": [";
}

// Appends one course to `text` and leaves the stream and first_ alone; Write does the output.
// `rounds` needs an entry for each outcome, since both are read by the same index. Without rounds
// the text stays as it was.
void JsonReport::Format(std::string& text, std::uint64_t k,
                        const std::vector<WaveOutcome>& outcomes,
                        const std::vector<std::vector<RoundRecord>>& rounds) const {
  if (!rounds_) return;
  json course = {{"course", k}, {"seed", CourseSeed(courses_, k)}};
  if (courses_.Kind != CourseKind::Standard) course["clock"] = ClockText(CourseClock(courses_, k));
  json strategies = json::array();
  for (std::size_t s = 0; s < outcomes.size(); ++s) {
    strategies.push_back(CourseResult(outcomes[s], &rounds[s]));
  }
  course["strategies"] = strategies;
  // The separator goes in front of each course, so a text may hold several courses and still join
  // on to the one before. Only the very first comma of the whole list has to go, which Write sees
  // to.
  text += ",\n    " + course.dump();
}

void JsonReport::Write(const std::string& text) {
  // An empty text must leave first_ set, or the first real course would keep its comma. It would
  // also make substr(1) throw.
  if (text.empty()) return;
  out_ << (first_ ? text.substr(1) : text);  // the first course has no comma before it
  first_ = false;
}

// Builds the whole closing document in memory before printing it. With rounds on, its members
// continue the object that the constructor opened; otherwise it is printed as a complete object of
// its own.
void JsonReport::Finish(const std::vector<Played>& played,
                        const std::vector<std::vector<PairScore>>& pairs, const RunInfo& run) {
  const CourseSet& courses = run.Courses;
  const bool sample = IsSample(courses, run.Played);
  json doc = Document(run);
  const auto course = [&](const Extreme& e, std::uint64_t ties) {
    return CourseOf(courses, e, ties);
  };
  doc["strategies"] = json::array();
  for (const Played& p : played) {
    const Summary& f = p.Figures;
    json s = {{"name", p.Name}, {"strategy", p.Text}, {"waves", f.Waves}};
    // These start as objects so that one without entries is written as {} and not as null. Their
    // keys are the percentile numbers as text.
    json pointsPct = json::object();
    json crownsPct = json::object();
    json pointsRanges = json::object();
    json crownsRanges = json::object();
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      const std::string key = std::to_string(kPercentiles[i]);
      // The cast makes the points whole numbers in the document: a double of 1234 would be dumped
      // as 1234.0.
      pointsPct[key] = static_cast<std::int32_t>(f.PointsPercentile[i].Value);
      // A Kcs percentile that is not known becomes null, so its key is still present and no
      // misleading number is given.
      crownsPct[key] = f.CrownsPercentile[i].Known ? json(f.CrownsPercentile[i].Value) : json();
      if (f.PointsPercentile[i].Range) pointsRanges[key] = Range(*f.PointsPercentile[i].Range);
      if (f.CrownsPercentile[i].Range) crownsRanges[key] = Range(*f.CrownsPercentile[i].Range);
    }
    s["points"] = {{"mean", f.MeanPoints.Value}, {"sd", f.SdPoints}, {"percentiles", pointsPct}};
    s["kcs"] = {{"mean", f.MeanCrowns.Value}, {"sd", f.SdCrowns}, {"percentiles", crownsPct}};
    // Exact figures get no interval members at all, so their presence tells a reader that the
    // figures are estimates.
    if (sample) {
      s["points"]["mean_interval"] = Range(*f.MeanPoints.Range);
      s["points"]["percentile_intervals"] = pointsRanges;
      s["kcs"]["mean_interval"] = Range(*f.MeanCrowns.Range);
      s["kcs"]["percentile_intervals"] = crownsRanges;
    }
    s["best"] = course(f.Best, f.BestTies);
    s["worst"] = course(f.Worst, f.WorstTies);
    // Two optionals are needed here: run.Above is the limit in points that was asked for, f.Above
    // the share of waves found for it.
    if (run.Above && f.Above) {
      s["above"] = {{"points", *run.Above}, {"share", f.Above->Value}};
      if (f.Above->Range) s["above"]["interval"] = Range(*f.Above->Range);
    }
    json rounds = json::object();
    // JSON keys are text and are sorted as text, so "10" comes before "9". A reader who wants the
    // rounds in order has to sort them as numbers.
    for (const auto& [r, waves] : f.Rounds) rounds[std::to_string(r)] = waves;
    s["rounds"] = rounds;
    // Index 0 of Ends counts the waves that did not end, 1 those out of points and 2 those out of
    // shares; EndsLine in the text report reads the same order.
    s["ends"] = {{"points", f.Ends[1]}, {"shares", f.Ends[2]}, {"not_ended", f.Ends[0]}};
    json accepted = json::array();
    for (int r = 0; r < kTrackedRounds; ++r) {
      const RoundCounts& t = f.Orders[static_cast<std::size_t>(r)];
      // The array counts from 0 and the rounds from 1. The last tracked round is a plain number
      // here, while the text report marks it with a plus.
      accepted.push_back({{"round", r + 1}, {"placed", t.Placed}, {"accepted", t.Accepted}});
    }
    s["orders_by_round"] = accepted;
    s["distribution"] = Distribution(f.Values);
    doc["strategies"].push_back(s);
  }
  json list = json::array();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    for (std::size_t j = 0; j < pairs[i].size(); ++j) {
      // Both directions of a pair are written, and only a strategy against itself is left out:
      // three strategies give six entries. "first" and "second" are positions in the "strategies"
      // list, counted from 0.
      if (i == j) continue;
      const PairFigures figures = ComparePair(pairs[i][j], sample);
      json pair = {{"first", i},
                   {"second", j},
                   {"first_above", pairs[i][j].Wins},
                   {"ties", pairs[i][j].Ties},
                   {"first_below", pairs[i][j].Losses},
                   {"first_above_share", figures.Wins.Value},
                   {"sign_test_p", figures.SignTestP}};
      if (figures.Wins.Range) pair["first_above_interval"] = Range(*figures.Wins.Range);
      list.push_back(pair);
    }
  }
  doc["pairs"] = list;
  // Indented by 2, the text starts with a brace and a line break. Those two characters are what
  // the constructor has already written when rounds are on, hence the substr(2) below. Document
  // sets members in every case, so the object is not the short form {}.
  const std::string text = doc.dump(2);
  if (rounds_) {
    out_ << "\n  ],\n" << text.substr(2) << '\n';  // the document's members after the courses
  } else {
    out_ << text << '\n';
  }
}

// The members are written in the order given, not by rank as PrintRanking shows them, and without
// the limit family.Top. A reader sorts by "rank".
void WriteRankingJson(std::ostream& out, const FamilyRun& family,
                      const std::vector<RankedMember>& members, const RunInfo& run) {
  const bool sample = IsSample(run.Courses, run.Played);
  json doc = Document(run);
  json parameters = json::array();
  for (const Parameter& p : family.Parameters) {
    parameters.push_back({{"name", p.Name}, {"values", p.Values}});
  }
  doc["family"] = {{"name", family.Name},
                   {"parameters", parameters},
                   {"combinations", family.Combinations},
                   {"conditions", family.Conditions},
                   {"members", members.size()}};
  if (family.Sample) {
    doc["family"]["sample"] = {{"count", *family.Sample}, {"seed", family.SampleSeed}};
  }
  doc["objective"] = {{"kind", family.Goal.Kind == ObjectiveKind::Mean    ? "mean"
                               : family.Goal.Kind == ObjectiveKind::Above ? "above"
                                                                          : "percentile"},
                      {"name", ObjectiveName(family.Goal)}};
  // For a percentile the value is its number, for "above" the limit in points; a mean has no such
  // number, so the member is left out.
  if (family.Goal.Kind != ObjectiveKind::Mean) doc["objective"]["value"] = family.Goal.Value;
  json list = json::array();
  for (const RankedMember& m : members) {
    const Summary& f = m.Figures;
    json values = json::object();
    for (std::size_t p = 0; p < family.Parameters.size(); ++p) {
      // Of.Values runs parallel to family.Parameters: the value at position p belongs to the
      // parameter at position p.
      values[family.Parameters[p].Name] = m.Of.Values[p];
    }
    json pointsPct = json::object();
    json pointsRanges = json::object();
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      const std::string key = std::to_string(kPercentiles[i]);
      pointsPct[key] = static_cast<std::int32_t>(f.PointsPercentile[i].Value);
      if (f.PointsPercentile[i].Range) pointsRanges[key] = Range(*f.PointsPercentile[i].Range);
    }
    json row = {{"combination", m.Of.Index},
                {"values", values},
                {"name", m.Of.Rules.Name},
                {"strategy", FormatStrategy(m.Of.Rules)},
                {"rank", m.Rank},
                {"tied_with_first", m.Tied},
                {"objective", m.Score.Value},
                {"waves", f.Waves}};
    if (m.Score.Range) row["objective_interval"] = Range(*m.Score.Range);
    row["points"] = {{"mean", f.MeanPoints.Value}, {"sd", f.SdPoints}, {"percentiles", pointsPct}};
    row["kcs"] = {{"mean", f.MeanCrowns.Value}, {"sd", f.SdCrowns}};
    if (sample && f.MeanPoints.Range) {
      row["points"]["mean_interval"] = Range(*f.MeanPoints.Range);
      row["points"]["percentile_intervals"] = pointsRanges;
      row["kcs"]["mean_interval"] = Range(*f.MeanCrowns.Range);
    }
    // Without a wave there is no best or worst course to name, so both members are missing.
    if (f.Waves > 0) {
      row["best"] = CourseOf(run.Courses, f.Best, f.BestTies);
      row["worst"] = CourseOf(run.Courses, f.Worst, f.WorstTies);
    }
    list.push_back(row);
  }
  doc["members"] = list;
  out << doc.dump(2) << '\n';
}

}  // namespace veloran::lab
