#include <cstdio>
#include <cstring>
#include <optional>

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
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The game needs a terminal of at least 80 x 25; see veloran(6).\n";

int Usage(const char* complaint, const char* what) {
  std::fprintf(stderr, "veloran: %s '%s'\n%s", complaint, what, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("veloran %s\n", VELORAN_VERSION);
    return 0;
  }
  std::optional<veloran::TimeOfDay> clock;
  std::optional<veloran::OrderRecord> record;
  for (int i = 1; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--clock") == 0 && !clock) {
      if (i + 1 == argc) return Usage("a clock time is needed after", argv[i]);
      clock = veloran::ParseTimeOfDay(argv[i + 1]);
      if (!clock) return Usage("not a clock time HH:MM:SS.CC:", argv[i + 1]);
    } else if (std::strcmp(argv[i], "--record") == 0 && !record) {
      if (i + 1 == argc) return Usage("a file is needed after", argv[i]);
      record.emplace(argv[i + 1]);
      if (!record->Open()) {
        std::fprintf(stderr, "veloran: %s\n", record->Error().c_str());
        return 2;
      }
    } else {
      return Usage("unknown option", argv[i]);
    }
  }
  const int status = veloran::RunOnTerminal([&clock, &record] {
    veloran::GameRecords game;
    game.CourseClock = clock;
    if (record) game.Watcher = &*record;
    return veloran::RunGame(game);
  });
  if (record && !record->Error().empty()) {
    std::fprintf(stderr, "veloran: the record was not kept: %s\n", record->Error().c_str());
    return 1;
  }
  return status;
}
