#include "core/game_flow.h"
#include "platform/terminal_session.h"

int main() {
  return veloran::RunOnTerminal([] { return veloran::RunGame(); });
}
