#include "platform/terminal_colours.h"

#include <array>
#include <cstddef>

#include "platform/dos_palette.h"

namespace veloran {

int NearestXterm256(int red, int green, int blue) {
  static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  auto distance = [&](int r, int g, int b) {
    return (r - red) * (r - red) + (g - green) * (g - green) + (b - blue) * (b - blue);
  };
  int best = 16;
  int bestDistance = distance(0, 0, 0);
  for (int i = 0; i < 216; ++i) {
    const int d = distance(kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]);
    if (d < bestDistance) {
      bestDistance = d;
      best = 16 + i;
    }
  }
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int d = distance(level, level, level);
    if (d < bestDistance) {
      bestDistance = d;
      best = 232 + i;
    }
  }
  return best;
}

TerminalColour MapDosColour(int dosColour, int colours) {
  const int dos = dosColour & 0x0F;
  if (colours >= DirectColours) {
    const Rgb rgb = DosPalette[static_cast<std::size_t>(dos)];
    const int value = (rgb.Red << 16) | (rgb.Green << 8) | rgb.Blue;
    // Values below 8 are taken for the terminal's own palette entries, which a theme may have
    // changed: black is the darkest grey there is instead.
    return {value < 8 ? 0x010101 : value, false};
  }
  if (colours >= 256) {
    static const std::array<int, 16> kPalette = [] {
      std::array<int, 16> indices{};
      for (int c = 0; c < 16; ++c) {
        const Rgb rgb = DosPalette[static_cast<std::size_t>(c)];
        indices[static_cast<std::size_t>(c)] = NearestXterm256(rgb.Red, rgb.Green, rgb.Blue);
      }
      return indices;
    }();
    return {kPalette[dos], false};
  }
  if (colours < 8) return {-1, dos >= 8};
  // ANSI numbers red 1 and blue 4 the other way round from DOS, and so cyan and brown.
  static constexpr int kAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (colours >= 16) return {kAnsi[dos & 7] + (dos & 8), false};
  return {kAnsi[dos & 7], dos >= 8};
}

}  // namespace veloran
