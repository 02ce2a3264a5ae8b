// The bytes that bring a terminal from what it shows to the game's screen: only the cells that
// changed, with the terminal's cursor and attributes followed from one update to the next, so
// that a typed digit costs the digit (and its colours when the terminal has others set).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/screen_memory.h"
#include "platform/terminal_description.h"
#include "platform/terminal_glyphs.h"

namespace veloran {

// The smallest terminal that shows the whole screen; a smaller one gets a request to enlarge it.
inline constexpr int MinColumns = 80;
inline constexpr int MinRows = 25;
// That request for a terminal of width x height, in lines broken between words to fit.
std::vector<std::string> TooSmallMessage(int width, int height);

class TerminalPainter {
 public:
  TerminalPainter(TerminalControls controls, const TerminalGlyphs& glyphs);

  // Appends to out what shows `cells` in the middle of a terminal of height x width (at least
  // the screen's size) with the cursor as given.
  void Paint(const ScreenMemory::Cells& cells, const CursorView& cursor, int height, int width,
             std::string& out);
  // Appends what shows lines of plain ASCII text from the top left of a cleared terminal,
  // with the cursor hidden.
  void PaintText(const std::vector<std::string>& text, int width, std::string& out);
  // What the terminal shows is no longer known (a resize, a return from a stop): the next
  // paint starts from a cleared terminal and sets the cursor anew. A cursor style sent stays
  // known, so that the user's own is given back at the end.
  void Forget();
  // Appends what leaves the terminal in its normal attributes with the cursor visible in the
  // user's own look; what it shows is then forgotten.
  void Leave(std::string& out);

  // Where screen column 1 / row 1 sits on the terminal (0-based); -1 before the first paint.
  int OriginLeft() const { return originLeft_; }
  int OriginTop() const { return originTop_; }

 private:
  struct Look {
    int Foreground = -1;  // the terminal's colour, -1 for its default
    int Background = -1;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  void ClearAll(std::string& out);
  void SetLook(const Look& look, std::string& out);
  void SetAlt(bool on, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void ShowCursor(CursorShape shape, std::string& out);
  void Put(int index, std::string& out);
  void PutGlyph(Cell cell, std::string& out);
  void PutLastCell(int index, std::string& out);

  TerminalControls controls_;
  TerminalGlyphs glyphs_;
  std::array<Look, 256> looks_{};

  // What the terminal shows, as far as it is known.
  ScreenMemory::Cells shown_{};
  bool shownValid_ = false;
  const ScreenMemory::Cells* cells_ = nullptr;  // during a paint
  int originLeft_ = -1;
  int originTop_ = -1;
  int columns_ = 0;
  int rows_ = 0;
  int row_ = -1;  // the terminal's cursor; -1 where not known
  int column_ = -1;
  Look look_;
  bool lookKnown_ = false;
  int alt_ = -1;  // the alternate character set: 1 on, 0 off, -1 not known
  bool normalEndsAlt_ = false;
  int visibility_ = -1;
  int style_ = -1;  // the cursor style last sent; -1 while the terminal has the user's own
};

}  // namespace veloran
