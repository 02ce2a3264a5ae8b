#include "platform/terminal_painter.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "platform/terminal_colours.h"

namespace veloran {
namespace {

constexpr std::uint8_t kField = 0x70;  // black on grey, as the points dialog's field
constexpr std::uint8_t kBlue = 0x71;

// The description of a real terminal type, read as the game reads its own.
class DescribedTerminal {
 public:
  explicit DescribedTerminal(const char* type) {
    null_ = open("/dev/null", O_WRONLY);
    int status = 0;
    ok_ = setupterm(type, null_, &status) == OK;
    if (ok_) controls_ = TerminalControls::OfCurrentTerminal();
  }
  ~DescribedTerminal() {
    if (ok_) del_curterm(cur_term);
    close(null_);
  }
  bool Ok() const { return ok_; }
  const TerminalControls& Controls() const { return controls_; }

 private:
  int null_ = -1;
  bool ok_ = false;
  TerminalControls controls_;
};

ScreenMemory::Cells Filled(std::uint8_t attr) {
  ScreenMemory::Cells cells{};
  cells.fill(Cell{' ', attr});
  return cells;
}

Cell& At(ScreenMemory::Cells& cells, int column, int row) {
  return cells[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
}

std::string Paint(TerminalPainter& painter, const ScreenMemory::Cells& cells, int column, int row,
                  CursorShape shape = CursorShape::Normal, int height = 25, int width = 80) {
  std::string out;
  painter.Paint(cells, CursorView{column, row, shape}, height, width, out);
  return out;
}

std::string Fg(int dos) {
  return "\033[38;5;" + std::to_string(MapDosColour(dos, 256).Index) + "m";
}
std::string Bg(int dos) {
  return "\033[48;5;" + std::to_string(MapDosColour(dos, 256).Index) + "m";
}

TEST(TerminalPainter, AnUpdateSendsOnlyWhatChangedInTheColoursAlreadySet) {
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  TerminalPainter painter(xterm.Controls(), GlyphsFor(true, ""));
  ScreenMemory::Cells cells = Filled(kField);

  const std::string first = Paint(painter, cells, 10, 5);
  // From a cleared terminal, every cell written and the cursor shown at its place.
  EXPECT_EQ(first.rfind("\033(B\033[m\033[H\033[2J", 0), 0u) << first;
  EXPECT_NE(first.find("\033[5;10H\033[?12l\033[?25h\033[3 q"), std::string::npos) << first;
  EXPECT_EQ(Paint(painter, cells, 10, 5), "");

  // A digit typed where the cursor stands: the terminal's cursor moves on with it.
  At(cells, 10, 5).Char = '1';
  EXPECT_EQ(Paint(painter, cells, 11, 5), "1");
  // In other colours: just the colour that differs.
  At(cells, 11, 5) = Cell{'2', kBlue};
  EXPECT_EQ(Paint(painter, cells, 12, 5), Fg(1) + "2");
  // Two cells changed with one between them as it was: written over it, shorter than a move.
  At(cells, 20, 5) = Cell{'a', kField};
  At(cells, 22, 5) = Cell{'b', kField};
  EXPECT_EQ(Paint(painter, cells, 12, 5), "\033[8C" + Fg(0) + "a b\033[12G");
  // Elsewhere: a move there, and one back to the cursor.
  At(cells, 40, 20) = Cell{'4', kBlue};
  EXPECT_EQ(Paint(painter, cells, 12, 5), "\033[20;40H" + Fg(1) + "4\033[5;12H");
}

TEST(TerminalPainter, AttributesGoOffAllTogetherAndTheColoursComeBack) {
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  TerminalPainter painter(xterm.Controls(), GlyphsFor(true, ""));
  ScreenMemory::Cells cells = Filled(0x07);
  Paint(painter, cells, 1, 1, CursorShape::Hidden);
  At(cells, 1, 3) = Cell{'*', 0x87};  // blinking
  At(cells, 2, 3) = Cell{'x', 0x07};
  EXPECT_EQ(Paint(painter, cells, 1, 1, CursorShape::Hidden),
            "\033[3;1H\033[5m*\033(B\033[m" + Fg(7) + Bg(0) + "x");
}

TEST(TerminalPainter, TheCursorIsHiddenAndShownOnlyWhenItsLookChanges) {
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  TerminalPainter painter(xterm.Controls(), GlyphsFor(true, ""));
  const ScreenMemory::Cells cells = Filled(kField);
  const std::string hidden = Paint(painter, cells, 3, 3, CursorShape::Hidden);
  EXPECT_NE(hidden.find("\033[?25l"), std::string::npos);
  EXPECT_EQ(Paint(painter, cells, 7, 7, CursorShape::Hidden), "");  // where it is not seen
  EXPECT_EQ(Paint(painter, cells, 7, 7, CursorShape::Block), "\033[7;7H\033[?12l\033[?25h\033[1 q");
  EXPECT_EQ(Paint(painter, cells, 7, 7, CursorShape::Normal), "\033[3 q");

  // Leaving: the user's style, normal attributes and the cursor; then all is drawn anew. A
  // resize on the way forgets what the terminal shows, but not that it has a style of ours.
  painter.Forget();
  std::string leave;
  painter.Leave(leave);
  EXPECT_EQ(leave, "\033[0 q\033(B\033[m\033[?12l\033[?25h");
  EXPECT_EQ(Paint(painter, cells, 7, 7).rfind("\033(B\033[m\033[H\033[2J", 0), 0u);
}

TEST(TerminalPainter, TheScreenSitsInTheMiddleOfABiggerTerminal) {
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  TerminalPainter painter(xterm.Controls(), GlyphsFor(true, ""));
  ScreenMemory::Cells cells = Filled(kField);
  Paint(painter, cells, 1, 1, CursorShape::Normal, 30, 100);
  EXPECT_EQ(painter.OriginLeft(), 10);
  EXPECT_EQ(painter.OriginTop(), 2);
  At(cells, 80, 25).Char = 'z';
  EXPECT_EQ(Paint(painter, cells, 1, 1, CursorShape::Normal, 30, 100), "\033[27;90Hz\033[3;11H");
  // Another size: everything again, from a cleared terminal.
  EXPECT_EQ(Paint(painter, cells, 1, 1, CursorShape::Normal, 30, 101)
                .rfind("\033(B\033[m\033[H\033[2J", 0),
            0u);
}

// The bottom right corner of a terminal that wraps as soon as it is written would scroll the
// whole screen up a row.
TEST(TerminalPainter, TheBottomRightCornerNeverScrollsTheTerminal) {
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  struct Case {
    const char* Name;
    bool NewlineGlitch;
    bool Margins;
    bool Insert;
    std::string Expected;  // after the cell left of the corner
  };
  const Case cases[] = {
      {"waits to wrap", true, false, false, Fg(1) + "z"},
      {"margins off for it", false, true, false, "\033[?7l" + Fg(1) + "z\033[?7h"},
      {"pushed in by an insert", false, false, true,
       "\b" + Fg(1) + "z\b\033[4h" + Fg(0) + "y\033[4l"},
      {"left alone", false, false, false, ""},
  };
  for (const Case& c : cases) {
    TerminalControls controls = xterm.Controls();
    controls.NewlineGlitch = c.NewlineGlitch;
    if (!c.Margins) controls.MarginsOff = controls.MarginsOn = "";
    controls.InsertOn = c.Insert ? "\033[4h" : "";
    controls.InsertOff = c.Insert ? "\033[4l" : "";
    controls.InsertBlank = "";
    TerminalPainter painter(controls, GlyphsFor(true, ""));
    ScreenMemory::Cells cells = Filled(kField);
    Paint(painter, cells, 1, 1, CursorShape::Hidden);
    At(cells, 79, 25).Char = 'y';
    At(cells, 80, 25) = Cell{'z', kBlue};
    const std::string out = Paint(painter, cells, 1, 1, CursorShape::Hidden);
    const std::string written = "\033[25;79Hy";
    ASSERT_EQ(out.rfind(written, 0), 0u) << c.Name << ": " << out;
    EXPECT_EQ(out.substr(written.size()), c.Expected) << c.Name;
  }
}

TEST(TerminalPainter, LineDrawingOutsideUnicodeComesFromTheTerminalsAlternateSet) {
  const std::string acsc = "``aaffggjjkkllmmnnooqqssttuuvvwwxx";  // no arrows, no block
  const TerminalGlyphs narrow = GlyphsFor(false, acsc);
  EXPECT_TRUE(narrow[0xC9].Alt);  // double upper left corner
  EXPECT_EQ(narrow[0xC9].Bytes[0], 'l');
  EXPECT_FALSE(narrow[0x1F].Alt);  // down arrow: plain where the set lacks it
  EXPECT_EQ(narrow[0x1F].Bytes[0], 'v');
  EXPECT_FALSE(narrow['A'].Alt);
  DescribedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.Ok());
  TerminalPainter painter(xterm.Controls(), GlyphsFor(false, xterm.Controls().AlternateSet));
  ScreenMemory::Cells cells = Filled(kField);
  Paint(painter, cells, 1, 1, CursorShape::Hidden);
  At(cells, 1, 2).Char = 0xC9;
  At(cells, 2, 2).Char = 0xCD;
  At(cells, 3, 2).Char = 'a';
  EXPECT_EQ(Paint(painter, cells, 1, 1, CursorShape::Hidden), "\033[2;1H\033(0lq\033(Ba");

  // Unicode goes out in the locale's encoding, as the game's does.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr) {
    GTEST_SKIP() << "no UTF-8 locale here";
  }
  const TerminalGlyphs wide = GlyphsFor(true, acsc);
  std::setlocale(LC_ALL, locale.c_str());
  EXPECT_EQ(std::string(wide[0xC9].Bytes, wide[0xC9].Size), "\u2554");
  EXPECT_FALSE(wide[0xC9].Alt);
}

}  // namespace
}  // namespace veloran
