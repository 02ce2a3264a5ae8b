// The real backend: the cell array on a terminal through ncursesw, keys decoded into the DOS
// convention. The pure mappings are declared here too so that they can be tested without a
// terminal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/backend.h"

namespace veloran {

// A key as wget_wch delivers it: a curses key code (KEY_F(1), KEY_UP, ...) when isKeyCode,
// else a character of the locale. Returns nothing for keys the game has no code for.
std::optional<KeyPress> DecodeCursesKey(bool isKeyCode, std::uint32_t code);

// The nearest entry of the xterm 256-colour cube or grey ramp (16..255), so that the user's
// theme, which may redefine 0..15, cannot change the DOS colours.
int NearestXterm256(int red, int green, int blue);

// How a DOS colour 0..15 is shown on a terminal of `colours` colours: the terminal's colour
// index, and whether it takes bold to look bright (terminals of 8 colours). Index -1 means the
// terminal has no colour.
struct TerminalColour {
  int Index = -1;
  bool Bold = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};
TerminalColour MapDosColour(int dosColour, int colours);

// What a code page 437 byte becomes where the locale cannot show Unicode: a line-drawing or
// symbol character of the terminal's alternate set when there is one, else plain ASCII.
enum class AltGlyph : std::uint8_t {
  None,
  VLine,
  HLine,
  UpperLeft,
  UpperRight,
  LowerLeft,
  LowerRight,
  LeftTee,
  RightTee,
  TopTee,
  BottomTee,
  Plus,
  Board,
  Block,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Diamond,
  Bullet,
  Degree,
  PlusMinus,
  LessEqual,
  GreaterEqual,
  Pi,
  Sterling,
};
struct NarrowGlyph {
  AltGlyph Alt = AltGlyph::None;
  char Ascii = '?';  // printable ASCII; also what a terminal without line drawing shows
};
NarrowGlyph Cp437ToNarrow(std::uint8_t code);

// The smallest terminal that shows the whole screen; a smaller one gets a request to enlarge it.
inline constexpr int MinColumns = 80;
inline constexpr int MinRows = 25;

class CursesTerminal : public Backend {
 public:
  // Takes over the terminal on standard input and output; nullptr (and nothing touched but
  // the locale) when there is no usable terminal.
  static std::unique_ptr<CursesTerminal> Open();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Leaves curses mode: modes, cursor and the main screen back, pending input dropped. Safe
  // to call more than once.
  void Restore();

  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyPress ReadKey() override;
  void DrainInput() override;
  void Bell() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Sleep(int milliseconds) override;
  ClockTime Now() override;

 private:
  struct Impl;
  explicit CursesTerminal(std::unique_ptr<Impl> impl);
  void TakeTypedKeys();
  std::unique_ptr<Impl> impl_;
};

}  // namespace veloran
