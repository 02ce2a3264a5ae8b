// A table with one entry per enterprise, indexed 1 to 32 as the game counts them.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace veloran {

inline constexpr int EnterpriseCount = 32;

// Out of line and cold, so that the checked index costs the market loops one compare.
[[noreturn, gnu::noinline, gnu::cold]] inline void ThrowBadEnterpriseIndex(int s) {
  throw std::out_of_range("enterprise index " + std::to_string(s) + " is not 1..32");
}

template <typename T>
class PerEnterprise {
 public:
  constexpr T& operator[](int s) { return values_[Slot(s)]; }
  constexpr const T& operator[](int s) const { return values_[Slot(s)]; }
  constexpr void Fill(const T& value) { values_.fill(value); }
  // All 32 in order from enterprise 1, for loops that work on many at once.
  constexpr std::array<T, EnterpriseCount>& Values() { return values_; }
  constexpr const std::array<T, EnterpriseCount>& Values() const { return values_; }
  friend constexpr bool operator==(const PerEnterprise&, const PerEnterprise&) = default;

 private:
  static constexpr std::size_t Slot(int s) {
    // One unsigned compare covers both ends.
    if (static_cast<unsigned>(s) - 1U >= static_cast<unsigned>(EnterpriseCount)) [[unlikely]] {
      ThrowBadEnterpriseIndex(s);
    }
    return static_cast<std::size_t>(s - 1);
  }
  std::array<T, EnterpriseCount> values_{};
};

}  // namespace veloran
