// The backend of the page in a web browser: the screen drawn by the page's script, keys from
// the page's keyboard events, tones through the page's audio. The game's blocking waits
// suspend the WebAssembly program (Asyncify) until the page has a key or the pause is over.
#pragma once

#include "platform/backend.h"

namespace veloran {

class WebBackend : public Backend {
 public:
  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyPress ReadKey() override;
  void DrainInput() override;
  void Bell() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Sleep(int milliseconds) override;
  std::uint32_t Now() override;
};

}  // namespace veloran
