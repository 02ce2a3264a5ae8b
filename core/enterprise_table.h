// The constant data of the 32 fictitious enterprises whose shares are offered.
#pragma once

#include <string>
#include <string_view>

#include "core/per_enterprise.h"
#include "core/real6.h"

namespace veloran {

struct EnterpriseTable {
  PerEnterprise<std::string_view> EnterpriseName;
  PerEnterprise<Real6> Popularity;
  // Thousands of Kcs of capital offered for vouchers, which is also the number of shares.
  PerEnterprise<Real6> CapitalOffered;
  // The 71-character lines of the enterprise data screen.
  PerEnterprise<std::string> EconomicDataLine;
};

// Built once, on first use.
const EnterpriseTable& Enterprises();

}  // namespace veloran
