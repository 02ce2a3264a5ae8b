/*
 * One price is searched directly in Real6, whole tables in groups of double lanes; both go through
 * NormalisePriceWith, so a change to the search reaches both.
 */
#include "market/normalise_price.h"

#include "market/build_target.h"
#include "market/market_in_double.h"
#include "market/normalise_price_rule.h"
#include "market/real6_arithmetic.h"

namespace veloran {

void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints) {
  Real6Arithmetic exact;
  NormalisePriceWith(exact, price, blockShares, blockPoints);
}

void NormaliseEveryPrice(PerEnterprise<Real6>& prices, PerEnterprise<Real6>& blockShares,
                         PerEnterprise<Real6>& blockPoints) {
  WithMachineLanes([&](auto lanes) __attribute__((always_inline)) {
    // The lane count is a template argument, so lanes() has to be a constant expression.
    NormaliseEveryPriceInDouble<lanes()>(prices, blockShares, blockPoints);
  });
}

}  // namespace veloran
