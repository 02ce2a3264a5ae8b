#include <cstdio>
#include <cstring>
#include <optional>

#include "game/game_flow.h"
#include "game/game_records.h"
#include "platform/terminal_session.h"

namespace {

constexpr const char* kUsage =
    "Usage: veloran [--clock HH:MM:SS.CC | --help | --version]\n"
    "A text-mode game of a voucher privatization wave, on the terminal.\n"
    "\n"
    "  --clock T  deal the random course as at the clock time T (for example 22:20:32.01,\n"
    "             a time veloran-lab names), to play that course again\n"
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
  if (argc > 1 && std::strcmp(argv[1], "--clock") == 0) {
    if (argc < 3) return Usage("a clock time is needed after", argv[1]);
    clock = veloran::ParseTimeOfDay(argv[2]);
    if (!clock) return Usage("not a clock time HH:MM:SS.CC:", argv[2]);
    if (argc > 3) return Usage("unknown option", argv[3]);
  } else if (argc > 1) {
    return Usage("unknown option", argv[1]);
  }
  return veloran::RunOnTerminal([&clock] {
    veloran::GameRecords game;
    game.CourseClock = clock;
    return veloran::RunGame(game);
  });
}
