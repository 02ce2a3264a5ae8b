// Prints one wave round by round as the order sheets and the round results show it, then the
// wave result.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "lab/engine.h"

namespace veloran::lab {

// The trend mark as the later rounds' sheets show it, the arrows as Unicode.
std::string TrendText(const TrendMarkText& mark);

class SheetPrinter : public WaveObserver {
 public:
  explicit SheetPrinter(std::ostream& out) : out_(out) {}
  void SheetClosed(const GameState& g) override;
  void RoundCleared(const GameState& g) override;
  void WaveResult(const GameState& g);

 private:
  std::ostream& out_;
  PerEnterprise<std::uint16_t> ordered_{};
  PerEnterprise<TrendMarkText> marks_{};  // the marks the round's sheet showed
  Real6 leftAfterOrders_;
  bool firstRound_ = true;
};

}  // namespace veloran::lab
