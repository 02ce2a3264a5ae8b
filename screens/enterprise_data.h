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
// Returns when the player presses Esc.
void ShowEnterpriseData(EnterpriseDataList& data);

}  // namespace veloran
