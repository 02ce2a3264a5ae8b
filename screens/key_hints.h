// The bottom row that names the active keys of a screen.
#pragma once

#include <cstdint>

namespace veloran {

// Variants 1..8; any other number only clears the row like 8. Column 80 is never written.
// The caller's window and attribute are left as they were.
void ShowKeyHints(std::uint8_t variant, std::uint8_t row);

}  // namespace veloran
