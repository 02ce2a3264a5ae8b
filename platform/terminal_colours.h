// How the DOS colours are shown on terminals of 8, 16, 256 and more colours.
#pragma once

namespace veloran {

// The nearest entry of the xterm 256-colour cube or grey ramp (16..255), so that the user's
// theme, which may redefine 0..15, cannot change the DOS colours.
int NearestXterm256(int red, int green, int blue);

// A terminal of this many colours or more takes colours as 24-bit values 0xRRGGBB.
inline constexpr int DirectColours = 1 << 24;

// How a DOS colour 0..15 is shown on a terminal of `colours` colours: the terminal's colour
// index (or, on a terminal of direct colour, the DOS colour's exact value), and whether it
// takes bold to look bright (terminals of 8 colours). Index -1 means the terminal has no colour.
struct TerminalColour {
  int Index = -1;
  bool Bold = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};
TerminalColour MapDosColour(int dosColour, int colours);

}  // namespace veloran
