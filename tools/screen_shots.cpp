// Plays one game without a terminal, always with the same keys on the standard course, and
// keeps a few of its screens as SVG pictures for the documentation.
//
// Usage: veloran_screen_shots <folder>   (writes intro.svg, first_round.svg, later_round.svg
// and wave_result.svg there)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "game/game_flow.h"
#include "game/game_records.h"
#include "platform/cp437.h"
#include "platform/dos_palette.h"
#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"

namespace veloran {
namespace {

// A DOS colour as SVG writes it, #RRGGBB.
std::string HexColour(int colour) {
  const Rgb rgb = DosPalette[static_cast<std::size_t>(colour & 0x0F)];
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.Red, rgb.Green, rgb.Blue);
  return text;
}

constexpr int CellWidth = 9;
constexpr int CellHeight = 16;

void AppendEscaped(std::string& out, std::uint8_t ch) {
  switch (ch) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      AppendUtf8(out, Cp437ToUnicode(ch));
  }
}

// Backgrounds as runs of rectangles, text as runs of one colour with a position per character,
// so that the grid holds whatever the font's own widths are.
std::string ScreenSvg() {
  const ScreenMemory& screen = Screen();
  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(ScreenColumns * CellWidth) + "\" height=\"" +
         std::to_string(ScreenRows * CellHeight) + "\" viewBox=\"0 0 " +
         std::to_string(ScreenColumns * CellWidth) + " " + std::to_string(ScreenRows * CellHeight) +
         "\">\n";
  svg += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenColumns;) {
      const int back = (screen.Read(col, row).Attr >> 4) & 0x07;
      int end = col;
      while (end <= ScreenColumns && ((screen.Read(end, row).Attr >> 4) & 0x07) == back) ++end;
      svg += "<rect x=\"" + std::to_string((col - 1) * CellWidth) + "\" y=\"" +
             std::to_string((row - 1) * CellHeight) + "\" width=\"" +
             std::to_string((end - col) * CellWidth) + "\" height=\"" + std::to_string(CellHeight) +
             "\" fill=\"" + HexColour(back) + "\"/>\n";
      col = end;
    }
  }
  svg +=
      "</g>\n<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" "
      "xml:space=\"preserve\">\n";
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenColumns;) {
      const Cell first = screen.Read(col, row);
      if (first.Char == ' ' || first.Char == 0) {
        ++col;
        continue;
      }
      const int fore = first.Attr & 0x0F;
      std::string xs;
      std::string text;
      int end = col;
      for (; end <= ScreenColumns; ++end) {
        const Cell cell = screen.Read(end, row);
        if (cell.Char == ' ' || cell.Char == 0 || (cell.Attr & 0x0F) != fore) break;
        if (!xs.empty()) xs += ' ';
        xs += std::to_string((end - 1) * CellWidth);
        AppendEscaped(text, cell.Char);
      }
      svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * CellHeight - 4) + "\" fill=\"" +
             HexColour(fore) + "\">" + text + "</text>\n";
      col = end;
    }
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

bool OnScreen(std::string_view text) {
  for (int row = 1; row < ScreenRows; ++row) {
    std::string bytes;
    for (int col = 1; col <= ScreenColumns; ++col) {
      bytes.push_back(static_cast<char>(Screen().Read(col, row).Char));
    }
    if (bytes.find(text) != std::string::npos) return true;
  }
  return false;
}

// The player of the pictures: a few orders in the first two rounds, then waiting for the end.
class Player {
 public:
  Player(HeadlessBackend& keys, const GameState& state, std::string folder)
      : keys_(keys), state_(state), folder_(std::move(folder)) {}

  void OnReadKey() {
    if (keys_.PendingKeys() > 0) return;
    if (OnScreen(" V E L O R A N ")) {
      Shoot("intro.svg");
      keys_.Type('x');
    } else if (OnScreen(" Ekonomicke udaje o podnicich ")) {
      keys_.Type(KeyEsc);
    } else if (OnScreen(" Vyberte si : ")) {
      keys_.Type(KeyEnter);  // the standard course: the same pictures every time
    } else if (OnScreen(" Objednavka 1.kola ")) {
      OrderOnce(1, {{1, 300}, {4, 300}, {12, 300}}, "first_round.svg");
    } else if (OnScreen(" Objednavka 2.kola ")) {
      OrderOnce(2, {{7, 0}, {20, 0}, {29, 0}, {3, 0}}, "later_round.svg");
    } else if (OnScreen(" Vysledek privatizacni vlny ") ||
               OnScreen("Takhle se da prijit o 1000 Kcs !!")) {
      Shoot("wave_result.svg");
      keys_.Type(KeyEnter);
    } else if (OnScreen("Chcete hrat znovu ? (A/N)")) {
      keys_.Type('N');
    } else {
      // Later sheets: no more orders; round results and the credits: any key.
      keys_.Type(OnScreen(".kola ") && !OnScreen(". kola ") ? KeyEsc : KeyEnter);
    }
  }

  bool AllShot() const { return shot_.size() == 4; }

 private:
  struct Order {
    int Enterprise;
    int Points;  // 0: one block at the enterprise's price of the round
  };

  // Places the orders the points left allow on the first visit of the round's sheet, then
  // takes the picture with the last order's row under the bar and ends the ordering.
  void OrderOnce(int round, std::initializer_list<Order> orders, const char* picture) {
    if (orderedRound_ == round) {
      Shoot(picture);
      keys_.Type(KeyEsc);
      return;
    }
    orderedRound_ = round;
    int budget = TruncToInt(state_.RemainingPoints);
    for (const Order& order : orders) {
      const int points =
          order.Points != 0 ? order.Points : TruncToInt(state_.BlockPoints[order.Enterprise]);
      if (points > budget) continue;
      budget -= points;
      keys_.TypeExtended(ScanHome);
      for (int bar = 1; bar < order.Enterprise; ++bar) keys_.TypeExtended(ScanDown);
      keys_.Type(KeyEnter);
      keys_.TypeText(std::to_string(points));
      keys_.Type(KeyEnter);
    }
  }

  void Shoot(const std::string& name) {
    if (!shot_.insert(name).second) return;
    const std::string path = folder_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << ScreenSvg();
    if (!out) {
      std::cerr << "veloran_screen_shots: cannot write " << path << "\n";
      std::exit(1);
    }
    std::cout << "wrote " << path << "\n";
  }

  HeadlessBackend& keys_;
  const GameState& state_;
  std::string folder_;
  int orderedRound_ = 0;
  std::set<std::string> shot_;
};

}  // namespace
}  // namespace veloran

int main(int argc, char** argv) {
  using namespace veloran;
  if (argc != 2) {
    std::cerr << "usage: veloran_screen_shots <folder>\n";
    return 2;
  }
  HeadlessBackend backend;
  backend.SetClock(12, 0, 0, 0);
  GameRecords game;
  Player player(backend, game.State, argv[1]);
  backend.OnReadKey = [&] { player.OnReadKey(); };
  Screen().Fill(Cell{});
  InstallBackend(&backend);
  try {
    RunGame(game);
  } catch (const ProgramEnd&) {
  } catch (const KeysExhausted&) {
  }
  InstallBackend(nullptr);
  if (!player.AllShot()) {
    std::cerr << "veloran_screen_shots: the game did not reach every screen to be shown\n";
    return 1;
  }
  return 0;
}
