// The fast paths of the real-number scanners: short decimals without exponent, converted
// exactly without fast_float. Each returns nullptr when it declines; it never rejects.
#pragma once

#include <cstdint>

#include "number/digit_words.h"
#include "text/block_load.h"

namespace vesk {
inline namespace VESK_VARIANT {

// 10^0 .. 10^8: scales the mantissa before a chunk of up to 8 digits is added.
inline constexpr std::uint64_t chunk_scale[9] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// 10^0 .. 10^18, all exact in a double: divisors for up to 18 fraction digits.
inline constexpr double fraction_scale[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18};

// Largest mantissa whose double is exact: 2^53.
inline constexpr std::uint64_t exact_mantissa_limit = std::uint64_t{1} << 53;

// Appends the digit run at p to mantissa, 8 digits per step, counting them in digit_count.
// Returns the position after the run, or nullptr once the count would reach 19 (where the
// mantissa could overflow 64 bits).
inline const char *append_digit_run(const char *p, const char *end, std::uint64_t &mantissa,
                                    unsigned &digit_count) {
  for (;;) {
    std::uint64_t word = load_word8(p, end);
    unsigned k = leading_digit_count(word);
    if (k == 0)
      return p;
    digit_count += k;
    if (digit_count >= 19)
      return nullptr;
    mantissa = mantissa * chunk_scale[k] + combine_eight_digits(word, k);
    p += k;
    if (k < 8)
      return p;
  }
}

// [sign] digits [. digits], at most 18 digits in all, mantissa at most 2^53, no exponent.
// Both operands of the division are exact, so the quotient is the correctly rounded value.
inline const char *scan_short_decimal(const char *p, const char *end, double &out) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t mantissa = 0;
  unsigned digit_count = 0;
  p = append_digit_run(p, end, mantissa, digit_count);
  if (p == nullptr)
    return nullptr;
  unsigned integer_digits = digit_count;
  if (p < end && *p == '.') {
    p = append_digit_run(p + 1, end, mantissa, digit_count);
    if (p == nullptr)
      return nullptr;
  }
  // 0x20 folds 'E' onto 'e' and nothing else onto it.
  if (digit_count == 0 || mantissa > exact_mantissa_limit || (p < end && (*p | 0x20) == 'e'))
    return nullptr;
  double value = static_cast<double>(mantissa);
  if (digit_count != integer_digits)
    value /= fraction_scale[digit_count - integer_digits];
  out = negative ? -value : value;
  return p;
}

// [-] 1 to 8 digits, not followed by a ninth digit, '.', 'e' or 'E': the integer rounded to
// float by the conversion instruction (ties to even above 2^24).
inline const char *scan_short_integer(const char *p, const char *end, float &out) {
  bool negative = p < end && *p == '-';
  const char *digits = p + negative;
  std::uint64_t word = load_word8(digits, end);
  unsigned k = leading_digit_count(word);
  if (k == 0)
    return nullptr;
  const char *after = digits + k;
  if (after < end && ((*after >= '0' && *after <= '9') || *after == '.' || (*after | 0x20) == 'e'))
    return nullptr;
  std::uint32_t integer = k <= 4 ? combine_four_digits(static_cast<std::uint32_t>(word), k)
                                 : static_cast<std::uint32_t>(combine_eight_digits(word, k));
  float value = static_cast<float>(static_cast<std::int32_t>(integer));
  out = negative ? -value : value;
  return after;
}

} // namespace VESK_VARIANT
} // namespace vesk
