// Plays the whole game with the fuzzer's bytes as keys. At every key the game reads it checks
// that the bottom row names the keys of the screen that reads it, and that the books of the
// wave balance. A run ends with the game, with a ProgramEnd (a confirmed quit, Ctrl+C) or when
// the keys run out; any other exception escapes and is a crash.
//
// Bytes to keys: a byte 1..255 is that plain key (3 is Ctrl+C); a 0 byte makes the next byte
// the scan code of an extended key. A mouse report's code (0xF0..0xF2) takes the two bytes
// after it as the screen column and row it came from.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/enterprise_table.h"
#include "game/game_flow.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "game/opening_screens.h"
#include "platform/cp437.h"
#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/wave_invariants.h"
#include "tui/scroll_list.h"
#include "tui/windows.h"

namespace veloran {
namespace {

// The records of the run being played; each run starts from fresh ones.
GameRecords game;

// The screens that read keys, from the topmost kind down.
enum class Shown {
  Unknown,
  QuitPrompt,
  ReplayPrompt,
  Credits,
  EnterpriseData,
  PointsDialog,
  RoundResult,
  WaveResult,
  OrderSheet,
  CourseChoice,
  Intro,
};

const char* Name(Shown s) {
  switch (s) {
    case Shown::QuitPrompt:
      return "quit prompt";
    case Shown::ReplayPrompt:
      return "replay prompt";
    case Shown::Credits:
      return "credits";
    case Shown::EnterpriseData:
      return "enterprise data";
    case Shown::PointsDialog:
      return "points dialog";
    case Shown::RoundResult:
      return "round result";
    case Shown::WaveResult:
      return "wave result";
    case Shown::OrderSheet:
      return "order sheet";
    case Shown::CourseChoice:
      return "course choice";
    case Shown::Intro:
      return "intro";
    case Shown::Unknown:
      break;
  }
  return "unknown screen";
}

// The hint variant each screen must show on row 25.
int HintVariant(Shown s) {
  switch (s) {
    case Shown::Intro:
      return 1;
    case Shown::EnterpriseData:
      return 2;
    case Shown::CourseChoice:
      return 3;
    case Shown::OrderSheet:
      return 4;
    case Shown::PointsDialog:
      return 5;
    case Shown::RoundResult:
      return 6;
    case Shown::WaveResult:
      return 7;
    default:
      return 8;
  }
}

std::string RowBytes(int row) {
  std::string bytes;
  for (int c = 1; c <= ScreenColumns; ++c)
    bytes.push_back(static_cast<char>(Screen().Read(c, row).Char));
  return bytes;
}

std::string RowUtf8(int row) {
  std::string out;
  for (unsigned char b : RowBytes(row)) AppendUtf8(out, Cp437ToUnicode(b));
  return out;
}

struct Sight {
  Shown What = Shown::Unknown;
  int TitleNumber = -1;  // the round number in the title of a sheet or a round result
};

// The number written right after `prefix` and followed by `suffix`, somewhere in the row.
int NumberBetween(std::string_view row, std::string_view prefix, std::string_view suffix) {
  for (std::size_t at = row.find(prefix); at != std::string_view::npos;
       at = row.find(prefix, at + 1)) {
    std::size_t p = at + prefix.size();
    int number = 0;
    std::size_t digits = 0;
    while (p < row.size() && row[p] >= '0' && row[p] <= '9' && digits < 4) {
      number = number * 10 + (row[p] - '0');
      ++p;
      ++digits;
    }
    if (digits > 0 && row.substr(p, suffix.size()) == suffix) return number;
  }
  return -1;
}

// Works out the screen that reads the key from the distinctive texts left on the screen; a
// screen opened over another hides it or outranks it.
Sight Recognise() {
  std::array<std::string, ScreenRows - 1> rows;
  for (int r = 1; r < ScreenRows; ++r) rows[static_cast<std::size_t>(r - 1)] = RowBytes(r);
  auto has = [&](std::string_view text) {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  auto number = [&](std::string_view prefix, std::string_view suffix) {
    for (const std::string& row : rows) {
      const int n = NumberBetween(row, prefix, suffix);
      if (n >= 0) return n;
    }
    return -1;
  };

  if (has("Opravdu chcete ukoncit hru ? (A/N)")) return {Shown::QuitPrompt};
  if (has("Chcete hrat znovu ? (A/N)")) return {Shown::ReplayPrompt};
  if (has("Tuto hru pro Vas pripravil")) return {Shown::Credits};
  if (has(" Ekonomicke udaje o podnicich ")) return {Shown::EnterpriseData};
  if (has("Pocet bodu:") && has(" Objednavka \xc4")) return {Shown::PointsDialog};
  if (const int n = number(" Vysledek ", ". kola "); n >= 0 && has("Vase objednavky      byly")) {
    return {Shown::RoundResult, n};
  }
  if (has(" Vysledek privatizacni vlny ") || has("Takhle se da prijit o 1000 Kcs !!")) {
    return {Shown::WaveResult};
  }
  if (const int n = number(" Objednavka ", ".kola "); n >= 0) return {Shown::OrderSheet, n};
  if (has(" Vyberte si : ")) return {Shown::CourseChoice};
  if (has(" V E L O R A N ")) return {Shown::Intro};
  return {};
}

[[noreturn]] void Fail(const std::string& what, Shown shown) {
  std::fprintf(stderr, "\n*** %s (screen: %s, round %d)\n", what.c_str(), Name(shown),
               game.State.RoundNumber);
  for (int r = 1; r <= ScreenRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, RowUtf8(r).c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckHintRow(Shown shown) {
  const int variant = HintVariant(shown);
  int column = 1;
  bool highlighted = false;
  for (std::string_view segment : KeyHintSegments(static_cast<KeyHints>(variant))) {
    highlighted = !highlighted;
    const std::uint8_t attr = highlighted ? 0x0F : 0x07;
    for (char ch : segment) {
      const Cell cell = Screen().Read(column, ScreenRows);
      if (cell.Char != static_cast<std::uint8_t>(ch) || cell.Attr != attr) {
        Fail("row 25 is not key-hint variant " + std::to_string(variant) + " at column " +
                 std::to_string(column),
             shown);
      }
      ++column;
    }
  }
  for (; column < ScreenColumns; ++column) {
    const Cell cell = Screen().Read(column, ScreenRows);
    if (cell.Char != ' ' || (cell.Attr & 0x70) != 0) {
      Fail("row 25 of variant " + std::to_string(variant) + " is not blank on black at column " +
               std::to_string(column),
           shown);
    }
  }
}

// Where in the round the points of the player stand.
enum class Books { NoGame, Cleared, OrdersPending, DialogOpen };

Real6 SumOver(const PerEnterprise<Real6>& table) {
  Real6 sum;
  for (int s = 1; s <= EnterpriseCount; ++s) sum = table[s] + sum;
  return sum;
}

void CheckBooks(Books books, Shown shown) {
  const GameState& state = game.State;
  if (books == Books::NoGame) return;
  // While the sheet is open its orders are off RemainingPoints but not cleared yet; the dialog
  // has also given the order it edits back, so that order counts twice.
  GameState settled = state;
  const Real6 pending = SumOver(state.OrderPoints);
  if (books != Books::Cleared) settled.RemainingPoints = settled.RemainingPoints + pending;
  if (books == Books::DialogOpen) {
    const Real6 excess = settled.RemainingPoints + SumOver(state.PlayerPointsPaid) - FromInt(1000);
    bool found = excess.IsZero();
    for (int s = 1; s <= EnterpriseCount && !found; ++s) found = state.OrderPoints[s] == excess;
    if (!found) Fail("points do not balance while the points dialog is open", shown);
    settled.RemainingPoints = settled.RemainingPoints - excess;
  }
  if (state.RemainingPoints < Real6{}) Fail("RemainingPoints is negative", shown);
  if (books == Books::OrdersPending) {
    for (int s = 1; s <= EnterpriseCount; ++s) {
      const Real6 order = state.OrderPoints[s];
      const Real6 step = IntPart(state.BlockPoints[s]);
      if (order < Real6{} || (!order.IsZero() && !(IntPart(order / step) * step == order))) {
        Fail("order of enterprise " + std::to_string(s) + " is not a multiple of its block", shown);
      }
    }
  }
  const std::string broken = CheckWaveInvariants(settled);
  if (!broken.empty()) Fail("wave invariant broken: " + broken, shown);
}

// When the fuzzer's keys are used up the run is played on to its normal end, so that every
// screen is also left the ordinary way after whatever the keys did, and the closing screens
// and the heap's state at the end are checked too. A game that will not end within this many
// keys is left to run out of keys.
constexpr int WindDownLimit = 400;

std::uint8_t WindDownKey(Shown shown) {
  switch (shown) {
    case Shown::QuitPrompt:
    case Shown::ReplayPrompt:
      return 'N';
    case Shown::EnterpriseData:
    case Shown::PointsDialog:
    case Shown::OrderSheet:
      return 27;
    case Shown::RoundResult:
    case Shown::WaveResult:
    case Shown::CourseChoice:
      return 13;
    default:
      return 'x';
  }
}

struct Run {
  HeadlessBackend backend;
  Books books = Books::NoGame;
  int windDownKeys = 0;
};

Run* current = nullptr;
// VELORAN_FUZZ_TRACE set: every key read names its screen, and each run shows its last screen.
const bool tracing = std::getenv("VELORAN_FUZZ_TRACE") != nullptr;
std::uint64_t keysRead = 0;  // the wind-down keys included
std::uint64_t windDownTotal = 0;
std::uint64_t bytesRun = 0;
std::uint64_t runs = 0;

void OnKeyRead() {
  ++keysRead;
  const Sight sight = Recognise();
  if (tracing)
    std::fprintf(stderr, "key %llu: %s\n", static_cast<unsigned long long>(keysRead),
                 Name(sight.What));
  if (sight.What == Shown::Unknown) Fail("no screen that reads keys is recognisable", sight.What);
  CheckHintRow(sight.What);

  Books& books = current->books;
  switch (sight.What) {
    case Shown::OrderSheet:
      books = Books::OrdersPending;
      break;
    case Shown::PointsDialog:
      books = Books::DialogOpen;
      break;
    case Shown::RoundResult:
    case Shown::WaveResult:
    case Shown::ReplayPrompt:
    case Shown::Credits:
    case Shown::CourseChoice:
      // Before the first wave there are no books yet; the course choice of a replay reads the
      // books the last wave left.
      if (books != Books::NoGame || sight.What != Shown::CourseChoice) books = Books::Cleared;
      break;
    default:
      break;  // an overlay keeps the books of the screen beneath
  }
  if ((sight.What == Shown::OrderSheet || sight.What == Shown::RoundResult) &&
      sight.TitleNumber != game.State.RoundNumber) {
    Fail("the title names round " + std::to_string(sight.TitleNumber), sight.What);
  }
  CheckBooks(books, sight.What);

  if (current->backend.PendingKeys() == 0 && current->windDownKeys < WindDownLimit) {
    ++current->windDownKeys;
    ++windDownTotal;
    current->backend.Type(WindDownKey(sight.What));
  }
}

void ResetProgram(Run& run) {
  game = GameRecords{};
  Screen().Fill(Cell{});
  InstallBackend(&run.backend);
  InitKit();
  InitWindows();
  run.backend.SetClock(13, 37, 42, 17);
  run.backend.OnReadKey = OnKeyRead;
}

}  // namespace
}  // namespace veloran

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    std::fprintf(stderr,
                 "veloran fuzzer: %llu runs, %llu input bytes, %llu keys read (%llu of them to "
                 "play a run to its end)\n",
                 static_cast<unsigned long long>(veloran::runs),
                 static_cast<unsigned long long>(veloran::bytesRun),
                 static_cast<unsigned long long>(veloran::keysRead),
                 static_cast<unsigned long long>(veloran::windDownTotal));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veloran;
  Run run;
  current = &run;
  ResetProgram(run);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      run.backend.Type(data[i]);
    } else if (i + 1 < size) {
      const std::uint8_t scan = data[++i];
      if (IsMouseScan(scan) && i + 2 < size) {
        run.backend.Type({KeyPress{0, scan, data[i + 1], data[i + 2]}});
        i += 2;
      } else {
        run.backend.TypeExtended(scan);
      }
    }
  }
  ++runs;
  bytesRun += size;
  try {
    RunGame(game);
  } catch (const ProgramEnd&) {
  } catch (const KeysExhausted&) {
  }
  if (tracing) {
    for (int r = 1; r <= ScreenRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, RowUtf8(r).c_str());
  }
  // Whatever a quit left open goes with the records; nothing may be left for the next run.
  game = GameRecords{};
  InstallBackend(nullptr);
  current = nullptr;
  return 0;
}
