// The economic data of the 32 enterprises: a framed table with two heading lines over a list.
#pragma once

#include "tui/scroll_list.h"
#include "tui/windows.h"

namespace veloran {

struct EnterpriseDataList {
  TextWindow Heading;
  ScrollList List;
};

void BuildEnterpriseDataList(EnterpriseDataList& data);
struct GameRecords;

// Shows the game's DataList; returns when the player presses Esc.
void ShowEnterpriseData(GameRecords& game);

}  // namespace veloran
