// The headless game that the page in the browser must match: one game of the standard course
// played by a scripted player, printed as JSON, one entry per moment the player types: the
// screen that reads the first key, a name for it, and the keys typed there. With --random, two
// rounds of the random course with the clock at 13:45:12.34, then a confirmed quit. With
// --mouse, the first order sheet played with clicks as far as a click can: on the hint row's
// names, on list rows and the bar, the wheel, a click on no row; then a quit. A click or wheel
// step is a key [0, scan code, column, row].
//
// Usage: veloran_web_reference [--random | --mouse] > steps.json
//        veloran_web_reference --glyphs   (the Unicode code point of each byte, one a line)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "game/game_flow.h"
#include "game/game_records.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"

namespace veloran {
namespace {

struct Step {
  std::string Name;
  std::string Screen;
  std::vector<KeyPress> Keys;
};

bool Shows(std::string_view text) {
  for (const std::string& row : testing::ScreenText()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The topmost screen, by the titles and prompts each one shows.
std::string Name(int round) {
  const struct {
    const char* Shown;
    std::string Name;
  } screens[] = {
      {"Opravdu chcete ukoncit hru ? (A/N)", "quit"},
      {"Chcete hrat znovu ? (A/N)", "replay"},
      {"Tuto hru pro Vas pripravil", "credits"},
      {"Pocet bodu:", "dialog"},
      {" Ekonomicke udaje o podnicich ", "data"},
      {"Vase objednavky      byly", "notice" + std::to_string(round)},
      {" Vysledek privatizacni vlny ", "wave"},
      {"Takhle se da prijit o 1000 Kcs !!", "wave"},
      {" Vyberte si : ", "course"},
      {" V E L O R A N ", "intro"},
  };
  for (const auto& screen : screens) {
    if (Shows(screen.Shown)) return screen.Name;
  }
  if (Shows(" Objednavka " + std::to_string(round) + ".kola ")) {
    return "sheet" + std::to_string(round);
  }
  return "unknown";
}

// A click of the mouse on the first cell of a text on the screen, searched from row first to
// row last.
KeyPress ClickOn(std::string_view shown, int first = 1, int last = ScreenRows) {
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column + static_cast<int>(shown.size()) - 1 <= ScreenColumns; ++column) {
      bool found = true;
      for (std::size_t i = 0; i < shown.size() && found; ++i) {
        found = Screen().Read(column + static_cast<int>(i), row).Char ==
                static_cast<std::uint8_t>(shown[i]);
      }
      if (found) {
        return KeyPress{0, ScanMouseClick, static_cast<std::uint8_t>(column),
                        static_cast<std::uint8_t>(row)};
      }
    }
  }
  std::fprintf(stderr, "no \"%.*s\" on the screen to click\n", static_cast<int>(shown.size()),
               shown.data());
  std::exit(1);
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace
}  // namespace veloran

int main(int argc, char** argv) {
  using namespace veloran;
  if (argc > 1 && std::string_view(argv[1]) == "--glyphs") {
    for (int code = 0; code < 256; ++code) {
      std::printf("%u\n", static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(code))));
    }
    return 0;
  }
  const bool randomCourse = argc > 1 && std::string_view(argv[1]) == "--random";
  const bool mouse = argc > 1 && std::string_view(argv[1]) == "--mouse";
  testing::HeadlessScreen screen;
  HeadlessBackend& keys = screen.Keys();
  keys.SetClock(13, 45, 12, 34);
  GameRecords game;
  const GameState& g = game.State;
  std::vector<Step> steps;
  bool askedForData = false;
  int clicks = 0;  // how far the mouse's player has got on the first order sheet

  auto type = [&](std::vector<KeyPress> typed) {
    keys.Type(typed);
    steps.back().Keys.insert(steps.back().Keys.end(), typed.begin(), typed.end());
  };
  auto text = [](const std::string& s) {
    std::vector<KeyPress> typed;
    for (char c : s) typed.push_back(KeyPress{static_cast<std::uint8_t>(c), 0});
    return typed;
  };
  // The bar moves down to the enterprise, Enter opens the dialog, one block is typed.
  auto orderOneBlock = [&](int downs, int enterprise) {
    type(std::vector<KeyPress>(static_cast<std::size_t>(downs), KeyPress{0, ScanDown}));
    type({KeyPress{KeyEnter, 0}});
    type(text(FormatInt(TruncToInt(g.BlockPoints[enterprise]), 0) + "\r"));
  };

  keys.OnReadKey = [&] {
    if (keys.PendingKeys() != 0) return;
    std::string rows;
    for (const std::string& row : testing::ScreenText()) rows += row + "\n";
    steps.push_back(Step{Name(g.RoundNumber), rows, {}});
    const std::string& name = steps.back().Name;
    const auto onHintRow = [](std::string_view shown) { return ClickOn(shown, 25, 25); };
    const auto wheel = [](std::uint8_t scan) { return KeyPress{0, scan, 60, 12}; };
    if (mouse && name == "intro") {
      type({onHintRow("jina klavesa")});
    } else if (mouse && name == "data") {
      type({onHintRow("Esc")});
    } else if (mouse && name == "course") {
      type({onHintRow("Enter")});
    } else if (mouse && name == "sheet1" && clicks == 0) {
      ++clicks;
      type({ClickOn("Automobilka")});  // the bar moves there
    } else if (mouse && name == "sheet1" && clicks == 1) {
      ++clicks;
      type({ClickOn("Automobilka")});  // a click on the bar chooses it
    } else if (mouse && name == "dialog") {
      type(text("300\r"));
    } else if (mouse && name == "sheet1" && clicks == 2) {
      ++clicks;
      // A click beside the list does nothing; the wheel scrolls the list.
      type({ClickOn("Zaregistrovalo"), wheel(ScanWheelDown), wheel(ScanWheelDown)});
    } else if (mouse && name == "sheet1" && clicks == 3) {
      ++clicks;
      type({wheel(ScanWheelUp)});
    } else if (mouse && name == "sheet1" && clicks == 4) {
      ++clicks;
      type({ClickOn("Strojirny")});
    } else if (mouse && name == "sheet1") {
      type({onHintRow("F10")});
    } else if (name == "intro" || name.starts_with("notice") || name == "wave" ||
               name == "credits") {
      type({KeyPress{' ', 0}});
    } else if (name == "data") {
      type({KeyPress{KeyEsc, 0}});
    } else if (name == "course" && randomCourse) {
      type({KeyPress{0, ScanDown}, KeyPress{KeyEnter, 0}});
    } else if (name == "course") {
      type({KeyPress{KeyEnter, 0}});
    } else if (randomCourse && name == "sheet1") {
      orderOneBlock(3, 4);
      type({KeyPress{KeyEsc, 0}});
    } else if (randomCourse && name == "sheet2") {
      type({KeyPress{0, ScanF10}});
    } else if (name == "quit") {
      type({KeyPress{'A', 0}});
    } else if (name == "sheet1" && !askedForData) {
      askedForData = true;
      type({KeyPress{0, ScanF1}});
    } else if (name == "sheet1") {
      orderOneBlock(0, 1);  // Banka, refused by the round
      orderOneBlock(3, 4);  // Automobilka
      type({KeyPress{KeyEsc, 0}});
    } else if (name == "sheet2") {
      orderOneBlock(3, 4);
      type({KeyPress{KeyEsc, 0}});
    } else if (name.starts_with("sheet")) {
      type({KeyPress{KeyEsc, 0}});
    } else if (name == "replay") {
      type({KeyPress{'N', 0}});
    }
    // Any other screen gets no key: the script runs out and the game stops there.
  };

  int exitCode = -1;
  try {
    exitCode = RunGame(game);
  } catch (const ProgramEnd& end) {
    exitCode = end.ExitCode;
  } catch (const KeysExhausted&) {
    std::fprintf(stderr, "the scripted player had no key for the screen %s\n",
                 steps.back().Name.c_str());
    return 1;
  }

  std::string out = "{\"exitCode\": " + std::to_string(exitCode) + ", \"steps\": [\n";
  for (const Step& step : steps) {
    out += "{\"name\": " + Json(step.Name) + ", \"screen\": " + Json(step.Screen) + ", \"keys\": [";
    for (std::size_t i = 0; i < step.Keys.size(); ++i) {
      if (i > 0) out += ", ";
      const KeyPress& key = step.Keys[i];
      out += "[" + std::to_string(key.Char) + ", " + std::to_string(key.Scan);
      if (key.Char == 0 && IsMouseScan(key.Scan)) {
        out += ", " + std::to_string(key.Column) + ", " + std::to_string(key.Row);
      }
      out += "]";
    }
    out += "]},\n";
  }
  if (!steps.empty()) out.erase(out.size() - 2, 1);  // the last comma
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
