#include "game/key_hints.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"

namespace veloran {

const std::vector<std::string_view>& KeyHintSegments(KeyHints hints) {
  const auto variant = static_cast<std::uint8_t>(hints);
  static const std::array<std::vector<std::string_view>, 8> variants{{
      {" F10,Esc", " konec,", "     jina klavesa", " pokracovani"},
      {" PgUp,PgDn", " listovani,", " Esc", " navrat,pokracovani,", "      F10", " konec hry"},
      {"\x18\x19", " nastaveni,", " Enter", " volba,", "       F10", " konec hry"},
      {"\x18\x19", " nastaveni", " PgUp,PgDn", " listovani", " Enter", " volba", " Esc",
       " konec objednavek", " F10", " konec hry"},
      {"cislice,\x1b\x1a,Del,Ins,Bcksp", " editace,", " Enter", " konec editace,", " Esc",
       " navrat", " F10", " konec hry"},
      {" F10", " konec hry,", "    jina klavesa", " pokracovani"},
      {" libovolna klavesa", " pokracovani"},
      {},
  }};
  return variants[variant >= 1 && variant <= 8 ? variant - 1 : 7];
}

namespace {

// The key a name on the hint row stands for, for a mouse click on it; nothing for a name that
// stands for no one key ("cislice").
std::optional<KeyPress> NamedKey(std::string_view name) {
  struct Named {
    std::string_view Name;
    KeyPress Key;
  };
  static constexpr Named kNames[] = {
      {"F10", {0, ScanF10}},      {"Esc", {KeyEsc, 0}},
      {"PgUp", {0, ScanPgUp}},    {"PgDn", {0, ScanPgDn}},
      {"Enter", {KeyEnter, 0}},   {"\x18", {0, ScanUp}},
      {"\x19", {0, ScanDown}},    {"\x1b", {0, ScanLeft}},
      {"\x1a", {0, ScanRight}},   {"Del", {0, ScanDel}},
      {"Ins", {0, ScanIns}},      {"Bcksp", {KeyBackspace, 0}},
      {"jina klavesa", {' ', 0}}, {"libovolna klavesa", {' ', 0}},
  };
  for (const Named& named : kNames) {
    if (named.Name == name) return named.Key;
  }
  return std::nullopt;
}

// Notes the keys that a highlighted segment names, from the column it starts at: names apart
// by commas, and each arrow on its own.
void NoteHintKeys(std::string_view segment, int column, std::uint8_t row) {
  std::size_t start = 0;
  while (start < segment.size()) {
    std::size_t end = segment.find(',', start);
    if (end == std::string_view::npos) end = segment.size();
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && segment[first] == ' ') ++first;
    while (last > first && segment[last - 1] == ' ') --last;
    const std::string_view name = segment.substr(first, last - first);
    const bool arrows = !name.empty() && static_cast<unsigned char>(name[0]) < 0x20;
    for (std::size_t i = first; i < last; ++i) {
      const auto key = NamedKey(arrows ? segment.substr(i, 1) : name);
      if (!key) continue;
      const int at = column + static_cast<int>(i);
      if (at >= 1 && at <= 80) {
        Kit().HintKeys[static_cast<std::size_t>(at - 1)] = {*key, Screen().Read(at, row)};
      }
    }
    start = end + 1;
  }
}

}  // namespace

void ShowKeyHints(KeyHints variant, std::uint8_t row) {
  const KitWindow saved = CurrentKitWindow();

  SetTextWindow(1, 1, 80, 25);
  SetBackColour(0);
  PlaceCursor(1, row);
  WriteText(std::string(79, ' '));
  PlaceCursor(1, row);
  int colour = 7;
  Kit().HintRow = row;
  Kit().HintKeys = {};
  int column = 1;
  for (std::string_view segment : KeyHintSegments(variant)) {
    colour = colour == 7 ? 15 : 7;
    SetTextColour(colour);
    WriteText(segment);
    if (colour == 15) NoteHintKeys(segment, column, row);
    column += static_cast<int>(segment.size());
  }

  // Back to the caller's window as setting it would: the cursor at its top-left corner.
  RestoreKitWindow(saved);
  PlaceCursor(1, 1);
}

}  // namespace veloran
