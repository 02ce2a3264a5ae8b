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
#include "platform/terminal_glyphs.h"

namespace veloran {

// A string capability of the current terminal's description, or nullptr where it has none.
const char* TerminalCapability(const char* name);
// A capability's bytes with its padding worked out; nothing for nullptr.
std::string WithPadding(const char* capability);

// What the painter needs of a terminal, read from its description (terminfo) when made.
struct TerminalControls {
  // Bytes of a parameterised capability; empty where the terminal has none.
  std::string MoveTo;    // cup: row, column
  std::string ToColumn;  // hpa
  std::string Right;     // cuf
  std::string Foreground;
  std::string Background;
  // Plain capabilities, padding worked out.
  std::string Normal;  // sgr0
  std::string Bold;
  std::string Blink;
  std::string Reverse;
  std::string AltOn;  // smacs
  std::string AltOff;
  std::string Clear;
  std::string Return;  // cr
  std::string Left;    // cub1
  std::string Hide;    // civis
  std::string Show;    // cnorm
  std::string VeryVisible;
  std::string MarginsOff;  // rmam
  std::string MarginsOn;
  std::string InsertOn;  // smir
  std::string InsertOff;
  std::string InsertBlank;       // ich1
  std::string AlternateSet;      // acsc: pairs of a VT100 line-drawing name and the terminal's own
  std::string CursorStyles[2];   // underline and block, where the terminal has styles
  std::string CursorStyleReset;  // the user's own style
  bool AutoMargins = false;
  bool NewlineGlitch = false;  // xenl: the last column's character waits for the next to wrap
  int Colours = 0;

  // The current terminal's (after setupterm or newterm).
  static TerminalControls OfCurrentTerminal();
};

// How one code page 437 byte goes to the terminal: its bytes, and whether they are meant for
// the alternate (line-drawing) character set.
struct TerminalGlyph {
  char Bytes[4] = {'?'};
  std::uint8_t Size = 1;
  bool Alt = false;
};
using TerminalGlyphs = std::array<TerminalGlyph, 256>;
// Every code page 437 byte as Unicode where the locale is UTF-8 and the glyph one column wide;
// else the line drawing of the terminal's alternate set where its description lists the glyph
// in `alternateSet` (acsc), and plain ASCII for the rest.
TerminalGlyphs GlyphsFor(bool utf8, const std::string& alternateSet);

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
