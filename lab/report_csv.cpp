// The CSV tables: a row per course, or with the rounds a row per order of a round.
#include <charconv>

#include "lab/report.h"
#include "lab/report_format.h"

namespace veloran::lab {

namespace {

// Text with no comma, double quote or line feed passes through unchanged. Otherwise the whole
// field is quoted and inner quotes are doubled, so a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

// Writes the header row at once, so the object has to exist before the first row goes to the same
// stream. The columns here and the cells in Format must change together, in both layouts.
CsvReport::CsvReport(std::ostream& out, const CourseSet& courses,
                     const std::vector<std::string>& names, bool rounds)
    : out_(out), courses_(courses), rounds_(rounds) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names are kept already escaped, so Format can append them as they are. An empty name falls
    // back to its letter, "A" for the first.
    names_.push_back(CsvField(names[i].empty() ? StrategyLabel(i) : names[i]));
  }
  out_ << "course,clock,seed";
  if (rounds_) {
    out_ << ",strategy,round,enterprise,block_shares,block_points,order_points,order_shares,"
            "accepted,points_left\n";
    return;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Starts again from the raw name: the suffix has to be added before quoting, or it would land
    // outside the closing quote.
    const std::string label = names[i].empty() ? StrategyLabel(i) : names[i];
    for (const char* column : {" points", " kcs", " rounds", " end"}) {
      out_ << ',' << CsvField(label + column);
    }
  }
  out_ << '\n';
}

void CsvReport::Format(std::string& text, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
                       const std::vector<std::vector<RoundRecord>>& rounds) const {
  // The standard course leaves its clock cell empty but keeps the comma, so the seed stays in the
  // third column.
  const std::string course =
      std::to_string(k) + ',' +
      (courses_.Kind == CourseKind::Standard ? "" : ClockText(CourseClock(courses_, k))) + ',' +
      std::to_string(CourseSeed(courses_, k));
  if (rounds_) {
    // The outer index is the strategy and also picks its name, so rounds may not hold more entries
    // than names_. A strategy without rounds adds no row.
    for (std::size_t s = 0; s < rounds.size(); ++s) {
      for (const RoundRecord& o : rounds[s]) {
        text += course + ',' + names_[s] + ',' + std::to_string(o.Round) + ',' +
                std::to_string(o.Enterprise) + ',' + std::to_string(o.BlockShares) + ',' +
                std::to_string(o.BlockPoints) + ',' + std::to_string(o.OrderPoints) + ',' +
                std::to_string(o.OrderShares) + ',' + (o.Accepted ? "1" : "0") + ',' +
                std::to_string(o.PointsLeft) + '\n';
      }
    }
    return;
  }
  text += course;
  // Four cells per outcome, in the order of the header's four headings, so outcomes must come in
  // the order of the names given to the constructor.
  for (const WaveOutcome& outcome : outcomes) {
    const WaveRecord& r = outcome.Record;
    text += ',' + std::to_string(r.Points) + ',' + Fixed(r.Crowns, 2) + ',' +
            std::to_string(r.Rounds) + ',' + std::to_string(r.End);
  }
  text += '\n';
}

void CsvReport::Write(const std::string& text) {
  out_ << text;
}

void WriteRankingCsv(std::ostream& out, const FamilyRun& family,
                     const std::vector<RankedMember>& members, const RunInfo& run) {
  const bool sample = IsSample(run.Courses, run.Played);
  out << "combination";
  for (const Parameter& p : family.Parameters) out << ',' << CsvField(p.Name);
  out << ",name,rank,tied_with_first,waves,objective,objective_low,objective_high,points_mean,"
         "points_mean_low,points_mean_high,points_sd";
  // One heading per entry of kPercentiles; the row loop over PointsPercentile must yield as many
  // values in the same order.
  for (const int q : kPercentiles) out << ",points_p" << q;
  out << ",kcs_mean,kcs_sd,best_points,worst_points\n";
  // Figures in the fewest digits that read back as the same double, as the JSON writes them.
  const auto number = [](double x) {
    char text[32];
    // to_chars writes no terminating null, so the string is built from the returned end pointer.
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
  };
  // Fills two cells, low and high. For exact figures or a missing interval it returns a lone
  // comma, which leaves both empty and the later columns in place.
  const auto range = [&](const std::optional<Interval>& r) {
    return sample && r ? number(r->Low) + ',' + number(r->High) : std::string(",");
  };
  for (const RankedMember& m : members) {
    const Summary& f = m.Figures;
    out << m.Of.Index;
    for (const int v : m.Of.Values) out << ',' << v;
    out << ',' << CsvField(m.Of.Rules.Name) << ',' << m.Rank << ',' << (m.Tied ? 1 : 0) << ','
        << f.Waves << ',' << number(m.Score.Value) << ',' << range(m.Score.Range) << ','
        << number(f.MeanPoints.Value) << ',' << range(f.MeanPoints.Range) << ','
        << number(f.SdPoints);
    for (const Figure& p : f.PointsPercentile) out << ',' << static_cast<std::int32_t>(p.Value);
    out << ',' << number(f.MeanCrowns.Value) << ',' << number(f.SdCrowns) << ',' << f.Best.Points
        << ',' << f.Worst.Points << '\n';
  }
}

}  // namespace veloran::lab
