#include "core/game_flow.h"

int main() { return veloran::RunGame(); }
