// The game in a web page: the page calls veloran_play once its font is loaded, and again for
// every new run after the last one ended.
#include <emscripten.h>

#include <exception>

#include "game/game_flow.h"
#include "game/game_records.h"
#include "platform/backend.h"
#include "platform/program_end.h"
#include "platform/web_backend.h"

// clang-format off
EM_JS(void, PageEnded, (int exitCode, const char* failure), {
  Module.page.ended(exitCode, failure ? UTF8ToString(failure) : "");
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void veloran_play() {
  static veloran::WebBackend backend;
  veloran::InstallBackend(&backend);
  int exitCode = 1;
  try {
    veloran::GameRecords game;
    exitCode = veloran::RunGame(game);
  } catch (const veloran::ProgramEnd& end) {
    exitCode = end.ExitCode;
  } catch (const std::exception& error) {
    PageEnded(1, error.what());
    return;
  }
  PageEnded(exitCode, nullptr);
}
