#include "game/key_hints.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.h"

namespace veloran {

namespace {

// Highlighted and normal segments alternate, starting with a highlighted one.
const std::vector<std::string_view>& Segments(KeyHints hints) {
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

}  // namespace

void ShowKeyHints(KeyHints variant, std::uint8_t row) {
  const KitWindow saved = CurrentKitWindow();

  SetTextWindow(1, 1, 80, 25);
  SetBackColour(0);
  PlaceCursor(1, row);
  WriteText(std::string(79, ' '));
  PlaceCursor(1, row);
  int colour = 7;
  for (std::string_view segment : Segments(variant)) {
    colour = colour == 7 ? 15 : 7;
    SetTextColour(colour);
    WriteText(segment);
  }

  // Back to the caller's window as setting it would: the cursor at its top-left corner.
  RestoreKitWindow(saved);
  PlaceCursor(1, 1);
}

}  // namespace veloran
