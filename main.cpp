#include <cstdio>
#include <cstring>

#include "game/game_flow.h"
#include "platform/terminal_session.h"

namespace {

constexpr const char* kUsage =
    "Usage: veloran [--help | --version]\n"
    "A text-mode game of a voucher privatization wave, on the terminal.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The game needs a terminal of at least 80 x 25; see veloran(6).\n";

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
  if (argc > 1) {
    std::fprintf(stderr, "veloran: unknown option '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  return veloran::RunOnTerminal([] {
    veloran::GameRecords game;
    return veloran::RunGame(game);
  });
}
