// The powers of ten of the exact decimal readers, built by code: 10^0 to 10^18, as integers and
// as doubles. Every entry is exact in both (10^18 = 2^18 * 5^18 and 5^18 < 2^53), so a mantissa
// of at most 2^53 divided by a double entry is one correctly rounded division.
#pragma once

#include <array>
#include <cstdint>

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

inline constexpr unsigned max_power_of_ten = 18;

inline constexpr std::array<std::uint64_t, max_power_of_ten + 1> integer_powers_of_ten = [] {
  std::array<std::uint64_t, max_power_of_ten + 1> powers{};
  powers[0] = 1;
  for (unsigned k = 1; k <= max_power_of_ten; ++k)
    powers[k] = powers[k - 1] * 10;
  return powers;
}();

inline constexpr std::array<double, max_power_of_ten + 1> double_powers_of_ten = [] {
  std::array<double, max_power_of_ten + 1> powers{};
  for (unsigned k = 0; k <= max_power_of_ten; ++k)
    powers[k] = static_cast<double>(integer_powers_of_ten[k]);
  return powers;
}();

// Largest mantissa whose double is exact: 2^53.
inline constexpr std::uint64_t exact_mantissa_limit = std::uint64_t{1} << 53;

static_assert(integer_powers_of_ten[8] == 100000000 &&
              integer_powers_of_ten[18] == 1000000000000000000);
static_assert(double_powers_of_ten[13] == 1e13 && double_powers_of_ten[18] == 1e18);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
