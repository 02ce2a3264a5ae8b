// A table with one entry per enterprise, indexed 1 to 32 as the game counts them.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace veloran {

inline constexpr int EnterpriseCount = 32;

template <typename T>
class PerEnterprise {
 public:
  constexpr T& operator[](int s) { return values_[Slot(s)]; }
  constexpr const T& operator[](int s) const { return values_[Slot(s)]; }
  constexpr void Fill(const T& value) { values_.fill(value); }
  friend constexpr bool operator==(const PerEnterprise&, const PerEnterprise&) = default;

 private:
  static constexpr std::size_t Slot(int s) {
    if (s < 1 || s > EnterpriseCount) {
      throw std::out_of_range("enterprise index " + std::to_string(s) + " is not 1..32");
    }
    return static_cast<std::size_t>(s - 1);
  }
  std::array<T, EnterpriseCount> values_{};
};

}  // namespace veloran
