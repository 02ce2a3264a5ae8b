// Turns a price into the nearest block of 100 x i points for a whole number of shares.
#pragma once

#include "core/per_enterprise.h"
#include "core/real6.h"

namespace veloran {

// When no candidate block comes within 100 points of the price, the block keeps its previous
// value and the price becomes that block's price.
void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints);

// NormalisePrice for every enterprise's price and block, each on its own.
void NormaliseEveryPrice(PerEnterprise<Real6>& prices, PerEnterprise<Real6>& blockShares,
                         PerEnterprise<Real6>& blockPoints);

}  // namespace veloran
