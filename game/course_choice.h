// " Vyberte si : " the standard or the random course.
#pragma once

namespace veloran {

struct GameRecords;

// True for the standard course, false for the random course.
bool ChooseCourse(GameRecords& game);

}  // namespace veloran
