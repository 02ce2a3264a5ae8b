// The terminal as its description (terminfo, through ncursesw) and the locale tell of it.
#pragma once

#include <string>

namespace veloran {

// Empty when the terminal type can show the game, else why not; leaves no description loaded.
std::string CheckTerminalType(const char* type);

// A string capability of the current terminal's description, or nullptr where it has none.
const char* TerminalCapability(const char* name);
// A capability's bytes with its padding worked out; nothing for nullptr.
std::string WithPadding(const char* capability);

// What the painter needs of a terminal, read from its description when made.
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

// Whether the locale's characters are UTF-8.
bool LocaleIsUtf8();

// The terminal's size (height in rows, width in columns), where it is known: the terminal's own, or
// where it reports none (0 x 0: a serial line, stty rows 0 cols 0) the LINES and COLUMNS that the
// user exported for it.
bool TerminalSize(int& height, int& width);

// Whether the current terminal answers a status request (DSR, Esc [ 5 n, with Esc [ 0 n), as
// its description's cursor report (u7) shows ANSI terminals do.
bool AnswersStatusRequests();

}  // namespace veloran
