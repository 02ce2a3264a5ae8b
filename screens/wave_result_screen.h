#pragma once

namespace veloran {

// The result table of the wave, or the notice for a player who obtained no shares.
void ShowWaveResult();

}  // namespace veloran
