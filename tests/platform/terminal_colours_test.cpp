#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

namespace veloran {
namespace {

TEST(TerminalColours, TheDosPaletteOnTerminalsOf256ColoursUsesFixedIndices) {
  // Nearest cube or grey entries to 00/55/AA/FF; never 0..15, which themes redefine.
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(MapDosColour(dos, 256), (TerminalColour{expected[dos], false})) << dos;
  }
  EXPECT_EQ(NearestXterm256(0x80, 0x80, 0x80), 244);  // grey ramp 8 + 10 * 12
  EXPECT_EQ(NearestXterm256(0xFF, 0x00, 0x00), 196);
}

TEST(TerminalColours, DirectColourTerminalsGetTheExactDosValues) {
  EXPECT_EQ(MapDosColour(4, DirectColours), (TerminalColour{0xAA0000, false}));
  EXPECT_EQ(MapDosColour(6, DirectColours).Index, 0xAA5500);
  EXPECT_EQ(MapDosColour(15, DirectColours).Index, 0xFFFFFF);
  // Values below 8 would be the terminal's palette entries: black is the darkest grey.
  EXPECT_EQ(MapDosColour(0, DirectColours).Index, 0x010101);
}

TEST(TerminalColours, SixteenAndEightColourTerminalsUseTheAnsiOrder) {
  // DOS: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue ...
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(MapDosColour(dos, 16), (TerminalColour{ansi[dos & 7] + (dos & 8), false})) << dos;
    EXPECT_EQ(MapDosColour(dos, 8), (TerminalColour{ansi[dos & 7], dos >= 8})) << dos;
    EXPECT_EQ(MapDosColour(dos, 0).Index, -1);
  }
  EXPECT_EQ(MapDosColour(0x1F, 16), MapDosColour(15, 16));  // only the colour bits count
}

}  // namespace
}  // namespace veloran
