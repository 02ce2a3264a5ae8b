/*
 * Reads the command line, opens the order record if one is asked for, and runs the game on the
 * terminal with the chosen clock time. The record is attached to the game as its watcher and
 * checked for errors once the game has returned. The exit status is 2 for a bad command line or a
 * record that cannot be opened, 1 when output or the record fails, and otherwise the game's own.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "game/game_flow.h"
#include "game/game_records.h"
#include "game/order_record.h"
#include "platform/terminal_session.h"

namespace {

constexpr const char* kUsage =
    "Usage: veloran [--clock HH:MM:SS.CC] [--record FILE] | --help | --version\n"
    "A text-mode game of a voucher privatization wave, on the terminal.\n"
    "\n"
    "  --clock T  deal the random course as at the clock time T (for example 22:20:32.01,\n"
    "             a time veloran-lab names), to play that course again\n"
    "  --record F write the orders you place, round by round, to the file F as a\n"
    "             strategy that veloran-lab plays back\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The game needs a terminal of at least 80 x 25; see veloran(6).\n";

int Usage(const char* complaint, const char* what) {
  std::fprintf(stderr, "veloran: %s '%s'\n%s", complaint, what, kUsage);
  return 2;
}

// The help or the version on standard output; a failure to write it fails the program.
int Print(const char* text) {
  // Buffered text may fail only when it is flushed, on a full disk for example, so the flush is
  // checked too.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "veloran: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The options in their order: the first of --help and --version acts.
  std::optional<veloran::TimeOfDay> clock;
  const char* recordFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Acts at once, so a mistake earlier on the line is reported instead, and options after it are
    // not looked at.
    if (option == "--help" || option == "-h") return Print(kUsage);
    if (option == "--version") return Print("veloran " VELORAN_VERSION "\n");
    if (option == "--record") {
      // Only a missing argument is refused: whatever follows is taken as the file name, even if it
      // looks like an option.
      if (i + 1 == argc) return Usage("a file is needed after", argv[i]);
      recordFile = argv[++i];
      continue;
    }
    if (option != "--clock") return Usage("unknown option", argv[i]);
    if (i + 1 == argc) return Usage("a clock time is needed after", argv[i]);
    // A repeated --clock replaces the earlier time. The index has moved on, so the complaint below
    // names the time and not the option.
    clock = veloran::ParseTimeOfDay(argv[++i]);
    if (!clock) return Usage("not a clock time HH:MM:SS.CC:", argv[i]);
  }
  // The record's file is written at once, so that one that cannot be is known before the game.
  std::optional<veloran::OrderRecord> record;
  // Opened only after the whole line has been accepted, so a mistake in a later option leaves the
  // file alone. Without --record the optional stays empty.
  if (recordFile != nullptr && !record.emplace(recordFile).Open()) {
    std::fprintf(stderr, "veloran: %s\n", record->Error().c_str());
    return 2;
  }
  const int status = veloran::RunOnTerminal([&clock, &record] {
    veloran::GameRecords game;
    game.CourseClock = clock;
    // The game gets a plain pointer; record belongs to main and outlives the run.
    if (record) game.Watcher = &*record;
    return veloran::RunGame(game);
  });
  // A failed record overrides the game's status, so a caller can tell that the file is incomplete.
  if (record && !record->Error().empty()) {
    std::fprintf(stderr, "veloran: the record was not kept: %s\n", record->Error().c_str());
    return 1;
  }
  return status;
}
