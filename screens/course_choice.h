#pragma once

namespace veloran {

// True for the standard course, false for the random course.
bool ChooseCourse();

}  // namespace veloran
