// The red " Chyba " box that tells the player an entry was refused, and the warble with which
// the line editor refuses a keystroke.
#pragma once

#include <cstdint>
#include <string_view>

namespace veloran {

// Column 0 asks for the computed column (84 - length) div 2. Returns when the box has gone;
// keys typed meanwhile stay buffered.
void ShowMessageBox(std::uint8_t column, std::uint8_t row, std::string_view message,
                    std::uint16_t milliseconds);
void ErrorWarble();

}  // namespace veloran
