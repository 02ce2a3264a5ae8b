#include "market/normalise_price.h"

#include "market/build_target.h"
#include "market/normalise_price_rule.h"
#include "market/real6_arithmetic.h"
#include "market/real6_in_double.h"

namespace veloran {

namespace {

// Several prices at a time in double; those of a group that any step left in doubt are
// searched again in Real6, one by one.
VELORAN_MARKET_VERSIONS void NormaliseInDouble(PerEnterprise<Real6>& prices,
                                               PerEnterprise<Real6>& blockShares,
                                               PerEnterprise<Real6>& blockPoints) {
  using InDouble = Real6InDouble<kMarketLanes>;
  constexpr int kLanes = InDouble::kLanes;
  // In the first round every price is the base price. A group of prices the same as the group
  // before, each of which found a block, takes what was found for it: searching again would
  // give the same.
  bool repeatable = false;
  InDouble::Number before{};
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    InDouble n;
    const auto given = n.Load(prices, s);
    if (repeatable && n.All(given == before)) {
      for (int k = s; k < s + kLanes; ++k) {
        prices[k] = prices[k - kLanes];
        blockShares[k] = blockShares[k - kLanes];
        blockPoints[k] = blockPoints[k - kLanes];
      }
      continue;
    }
    auto price = given;
    auto shares = n.Load(blockShares, s);
    auto points = n.Load(blockPoints, s);
    const auto found = NormalisePriceWith(n, price, shares, points);
    before = given;
    if (!n.Doubtful()) {
      n.Store(prices, s, price);
      n.Store(blockShares, s, shares);
      n.Store(blockPoints, s, points);
      repeatable = n.All(found);
      continue;
    }
    repeatable = true;
    for (int k = s; k < s + kLanes; ++k) {
      Real6Arithmetic exact;
      repeatable &= NormalisePriceWith(exact, prices[k], blockShares[k], blockPoints[k]);
    }
  }
}

}  // namespace

void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints) {
  Real6Arithmetic exact;
  NormalisePriceWith(exact, price, blockShares, blockPoints);
}

void NormaliseEveryPrice(PerEnterprise<Real6>& prices, PerEnterprise<Real6>& blockShares,
                         PerEnterprise<Real6>& blockPoints) {
  NormaliseInDouble(prices, blockShares, blockPoints);
}

}  // namespace veloran
