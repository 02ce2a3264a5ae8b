#include "game/game_flow.h"
#include "platform/terminal_session.h"

int main() {
  return veloran::RunOnTerminal([] {
    veloran::GameRecords game;
    return veloran::RunGame(game);
  });
}
