#include "bench/double_wave.h"

#include <cmath>

#include "core/enterprise_table.h"

namespace veloran::double_wave {

namespace {

double ToDouble(Real6 x) {
  if (x.IsZero()) return 0;
  const double magnitude =
      std::ldexp(static_cast<double>(x.Fraction() | (std::uint64_t{1} << Real6::kFractionBits)),
                 x.Exponent() - Real6::kBias - Real6::kFractionBits);
  return x.IsNegative() ? -magnitude : magnitude;
}

struct Constants {
  Table Popularity{};
  Table CapitalOffered{};
};

const Constants& Table32() {
  static const Constants constants = [] {
    Constants c;
    const EnterpriseTable& table = Enterprises();
    for (int s = 1; s <= EnterpriseCount; ++s) {
      c.Popularity[s] = ToDouble(table.Popularity[s]);
      c.CapitalOffered[s] = ToDouble(table.CapitalOffered[s]);
    }
    return c;
  }();
  return constants;
}

double Draw(State& g) {
  g.RandomSeed = g.RandomSeed * 134775813u + 1u;
  return g.RandomSeed / 4294967296.0;
}

// Every candidate block tried plainly, as the rule reads.
void Normalise(double& price, double& blockShares, double& blockPoints) {
  double bestError = 100;
  const auto whole = static_cast<std::int32_t>(price);
  const int n = whole >= 0 && whole <= 300      ? 3
                : whole >= 301 && whole <= 400  ? 5
                : whole >= 401 && whole <= 500  ? 7
                : whole >= 501 && whole <= 1000 ? 10
                                                : 90;
  for (int i = 1; i <= n; ++i) {
    const double t = 100.0 * i;
    const double q = std::trunc(t / price + 0.5);
    if (q > 0) {
      const double error = std::fabs(t / q - price);
      if (error < bestError) {
        bestError = error;
        blockPoints = t;
        blockShares = q;
      }
    }
  }
  price = blockPoints / blockShares;
}

}  // namespace

void NewGame(State& g) {
  const Constants& table = Table32();
  g.TotalShares = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.SharesLeft[s] = table.CapitalOffered[s];
    g.TotalShares += table.CapitalOffered[s];
  }
  g.RemainingPoints = 1000;
  g.ParticipantCount = std::trunc((Draw(g) * 1.4 + 1) * 40000);
  g.TotalPoints = g.ParticipantCount * 1000;
  g.PointValue = g.TotalShares * 1000 / g.TotalPoints;
  g.PointsLeft = g.TotalPoints;
  g.BasePrice = std::trunc(g.PointsLeft / g.TotalShares);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.SharePrice[s] = g.BasePrice;
    g.SharesSold[s] = g.DemandShares[s] = g.PointsPaid[s] = 0;
    g.PlayerShares[s] = g.PlayerPointsPaid[s] = g.LastSalePrice[s] = 0;
  }
  g.RoundNumber = 0;
}

void StartRound(State& g) {
  ++g.RoundNumber;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    Normalise(g.SharePrice[s], g.BlockShares[s], g.BlockPoints[s]);
    g.OrderShares[s] = g.OrderPoints[s] = 0;
  }
}

void PlaceOrder(State& g, int s, int points) {
  g.RemainingPoints += g.OrderPoints[s];
  const auto block = static_cast<int>(g.BlockPoints[s]);
  if (points > g.RemainingPoints || points % block != 0) {
    points = static_cast<int>(g.OrderPoints[s]);
  }
  g.OrderPoints[s] = points;
  g.RemainingPoints -= points;
  g.OrderShares[s] = points / g.BlockPoints[s] * g.BlockShares[s];
}

void ClearRound(State& g) {
  const Constants& table = Table32();
  g.RoundBudget = g.RoundNumber < 3 ? (3 * g.RoundNumber + 40) * g.PointsLeft / 50 : g.PointsLeft;

  g.AppealSum = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const double r = Draw(g);
    g.Appeal[s] = table.Popularity[s] * (9 / g.SharePrice[s] + 0.3) * (r / 3 + 1);
    if (g.SharePrice[s] > 1000) g.Appeal[s] *= 0.5;
    g.AppealSum += g.Appeal[s];
  }

  g.DemandSum = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const double blocks = g.Appeal[s] * g.RoundBudget / g.AppealSum / g.BlockPoints[s];
    g.OthersPoints[s] = std::round(blocks) * g.BlockPoints[s];
    g.DemandShares[s] = g.OthersPoints[s] / g.BlockPoints[s] * g.BlockShares[s] + g.OrderShares[s];
    g.DemandSum += g.DemandShares[s];
  }

  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.Refused[s] = g.DemandShares[s] >= g.SharesLeft[s];
    if (g.Refused[s]) {
      g.RemainingPoints += g.OrderPoints[s];
      continue;
    }
    g.SharesSold[s] += g.DemandShares[s];
    g.PointsPaid[s] += g.OthersPoints[s] + g.OrderPoints[s];
    g.SharesLeft[s] -= g.DemandShares[s];
    g.PointsLeft -= g.OthersPoints[s] + g.OrderPoints[s];
    g.PlayerShares[s] += g.OrderShares[s];
    g.PlayerPointsPaid[s] += g.OrderPoints[s];
    g.LastSalePrice[s] = g.SharePrice[s];
  }

  g.TotalSharesLeft = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) g.TotalSharesLeft += g.SharesLeft[s];

  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (g.RoundNumber == 1) g.DemandRatio[s] = g.DemandShares[s] / g.DemandSum;
    double price = g.DemandRatio[s] * g.TotalSharesLeft * g.BasePrice / g.SharesLeft[s] * 1.05;
    if (price < 5) price *= 3;
    if (price > 1000) price *= 0.8;
    g.TrendClass[s] =
        static_cast<std::uint16_t>(static_cast<std::int32_t>(price / g.SharePrice[s] * 10));
    g.SharePrice[s] = price;
  }

  if (g.TotalPoints * 0.05 > g.PointsLeft) {
    g.WaveEnd = 1;
  } else if (g.TotalShares * 0.05 > g.TotalSharesLeft) {
    g.WaveEnd = 2;
  } else {
    g.WaveEnd = 0;
  }
}

}  // namespace veloran::double_wave
