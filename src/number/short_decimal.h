// The fast paths of the real-number scanners: short decimals without exponent, converted
// exactly without fast_float. Each returns nullptr when it declines; it never rejects.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "number/digit_vectors.h"
#include "number/digit_words.h"
#include "number/powers_of_ten.h"
#include "text/block_load.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "number/vector_constants.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Appends digits one at a time, as within 8 bytes of the end, where no word is loaded.
inline const char *append_digits_bytewise(const char *p, const char *end, std::uint64_t &mantissa,
                                          unsigned &digit_count) {
  for (; p < end && is_digit(*p); ++p) {
    if (++digit_count >= 19)
      return nullptr;
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  return p;
}

// Appends the digit run at p to mantissa, 8 digits per step, counting them in digit_count.
// Returns the position after the run, or nullptr once the count would reach 19 (where the
// mantissa could overflow 64 bits).
inline const char *append_digit_run(const char *p, const char *end, std::uint64_t &mantissa,
                                    unsigned &digit_count) {
  for (;;) {
    if (bytes_left(p, end) < 8)
      return append_digits_bytewise(p, end, mantissa, digit_count);
    std::uint64_t word = load_word8(p, end);
    unsigned k = leading_digit_count(word);
    if (k == 0)
      return p;
    digit_count += k;
    if (digit_count >= 19)
      return nullptr;
    mantissa = mantissa * integer_powers_of_ten[k] + combine_digits(word, k);
    p += k;
    if (k < 8)
      return p;
  }
}

// A decimal the fast paths convert exactly: [sign] digits [. digits], at most 18 digits in
// all, mantissa at most 2^53, no exponent. end is nullptr when the text is not of that form.
struct ShortDecimal {
  const char *end;
  std::uint64_t mantissa;
  unsigned fraction_digits;
  bool negative;
};

inline ShortDecimal read_short_decimal(const char *p, const char *end) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t mantissa = 0; // kept out of the result until the end, so it stays in a register
  unsigned digit_count = 0;
  p = append_digit_run(p, end, mantissa, digit_count);
  if (p == nullptr)
    return {nullptr, 0, 0, false};
  unsigned integer_digits = digit_count;
  if (p < end && *p == '.') {
    p = append_digit_run(p + 1, end, mantissa, digit_count);
    if (p == nullptr)
      return {nullptr, 0, 0, false};
  }
  // 0x20 folds 'E' onto 'e' and nothing else onto it.
  if (digit_count == 0 || mantissa > exact_mantissa_limit || (p < end && (*p | 0x20) == 'e'))
    return {nullptr, 0, 0, false};
  return {p, mantissa, digit_count - integer_digits, negative};
}

// The value of the n digits at p (1 <= n <= 16) that the caller has found to be digits. Words
// are loaded up to end (the end of the host's buffer); the bytes after the n digits are dropped.
inline std::uint64_t combine_digit_field(const char *p, unsigned n, const char *end) {
  std::uint64_t first = load_word8(p, end);
  if (n <= 8)
    return combine_digits(first, n);
  return combine_eight_digits(first, 8) * integer_powers_of_ten[n - 8] +
         combine_digits(load_word8(p + 8, end), n - 8);
}

// Where a decimal's parts lie, found by the caller from byte classes: an optional '-', then
// integer_digits digits, then, when fraction_digits is not 0 or has_point, a '.' and
// fraction_digits digits.
struct DecimalLayout {
  unsigned integer_digits;
  unsigned fraction_digits;
  bool has_point;
  bool negative;
};

// The value of a layout's digits, part by part, a word at a time; q is the first digit.
inline std::uint64_t combine_layout_words(const char *q, const DecimalLayout &layout,
                                          const char *end) {
  std::uint64_t mantissa = 0;
  if (layout.integer_digits != 0)
    mantissa = combine_digit_field(q, layout.integer_digits, end);
  if (layout.fraction_digits != 0)
    mantissa = mantissa * integer_powers_of_ten[layout.fraction_digits] +
               combine_digit_field(q + layout.integer_digits + layout.has_point,
                                   layout.fraction_digits, end);
  return mantissa;
}

#if VESK_HAS_AVX2
// The value of the digits in the last bytes of a register (zeros before them): multiply-adds
// join them in pairs, fours and eights.
inline std::uint64_t join_aligned_digits(__m128i aligned) {
  const __m128i eights = join_quad_pairs(join_digit_quads(aligned));
  const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  return (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
}

// The value of a layout's digits when they and the point fit in 16 bytes, q being the first
// digit: one shuffle drops the point and moves the digits to the end of the register (zeros
// before them), then multiply-adds join them in pairs, fours and eights.
inline std::uint64_t combine_layout_vector(const char *q, const DecimalLayout &layout,
                                           const char *end) {
  const int digits = static_cast<int>(layout.integer_digits + layout.fraction_digits);
  const __m128i values =
      _mm_sub_epi8(load_block16(q, end), _mm256_castsi256_si128(vector_constants.zero_bytes));
  // Register byte j takes digit j - (16 - digits): negative indexes have their top bit set,
  // which makes the shuffle write 0; digits after the point sit one byte further on.
  __m128i index = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                               _mm_set1_epi8(static_cast<char>(digits - 16)));
  if (layout.has_point)
    index = _mm_sub_epi8(
        index, _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(layout.integer_digits - 1))));
  return join_aligned_digits(_mm_shuffle_epi8(values, index));
}

// Sliding windows of combine_digits_around_point. The 16 bytes from offset k of digit_ranks
// hold k - 16 + j at byte j: the rank of the digit that register byte j takes when k digits end
// the register (negative before the first: the shuffle writes a zero). The 16 bytes from offset
// k of point_steps are -1 from byte 16 - k on: the bytes whose digits come after a point.
inline constexpr std::array<std::int8_t, 32> digit_ranks = [] {
  std::array<std::int8_t, 32> ranks{};
  for (unsigned k = 0; k < 32; ++k)
    ranks[k] = static_cast<std::int8_t>(static_cast<int>(k) - 16);
  return ranks;
}();

inline constexpr std::array<std::int8_t, 32> point_steps = [] {
  std::array<std::int8_t, 32> steps{};
  for (unsigned k = 16; k < 32; ++k)
    steps[k] = -1;
  return steps;
}();

static_assert(digit_ranks[0] == -16 && digit_ranks[16] == 0 && digit_ranks[31] == 15);
static_assert(point_steps[15] == 0 && point_steps[16] == -1);

// The value of digits digits (1 to 16) among the first bytes of block, where a point at offset
// point (point == digits when there is none; never more) is dropped, as combine_layout_vector
// joins them; no branch on whether there is a point, for a caller that found it in a byte mask.
// Register byte j takes the digit of rank j - (16 - digits), or the one after it from the
// point's byte (16 - digits + point) on: both from sliding windows of constant bytes, where
// broadcasts of digits and point would cost three instructions each.
inline std::uint64_t combine_digits_around_point(__m128i block, unsigned digits, unsigned point) {
  const __m128i values = _mm_sub_epi8(block, _mm256_castsi256_si128(vector_constants.zero_bytes));
  const __m128i index =
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(digit_ranks.data() + digits));
  const __m128i step =
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(point_steps.data() + (digits - point)));
  return join_aligned_digits(_mm_shuffle_epi8(values, _mm_sub_epi8(index, step)));
}
#endif

// The short decimal of a known layout, as read_short_decimal would read it, without another
// look at which byte is what; end is nullptr (declined) where read_short_decimal would decline
// or where a part is longer than 16 digits.
inline ShortDecimal short_decimal_of_layout(const char *p, const DecimalLayout &layout,
                                            const char *end) {
  const unsigned digits = layout.integer_digits + layout.fraction_digits;
  if (digits == 0 || digits >= 19 || layout.integer_digits > 16 || layout.fraction_digits > 16)
    return {nullptr, 0, 0, false};
  const char *q = p + layout.negative;
  std::uint64_t mantissa;
#if VESK_HAS_AVX2
  if (digits + layout.has_point <= 16)
    mantissa = combine_layout_vector(q, layout, end);
  else
#endif
    mantissa = combine_layout_words(q, layout, end);
  if (mantissa > exact_mantissa_limit)
    return {nullptr, 0, 0, false};
  return {q + layout.integer_digits + layout.has_point + layout.fraction_digits, mantissa,
          layout.fraction_digits, layout.negative};
}

// |value| correctly rounded: both operands of the division are exact doubles.
inline double short_decimal_magnitude(const ShortDecimal &decimal) {
  double value = static_cast<double>(decimal.mantissa);
  return decimal.fraction_digits == 0 ? value
                                      : value / double_powers_of_ten[decimal.fraction_digits];
}

// The value with its sign.
inline double short_decimal_value(const ShortDecimal &decimal) {
  double value = short_decimal_magnitude(decimal);
  return decimal.negative ? -value : value;
}

inline const char *scan_short_decimal(const char *p, const char *end, double &out) {
  ShortDecimal decimal = read_short_decimal(p, end);
  if (decimal.end != nullptr)
    out = short_decimal_value(decimal);
  return decimal.end;
}

// True when a double in float's normal range lies exactly halfway between two floats: of its
// 52 stored mantissa bits, the 29 that float drops read 1 followed by 28 zeros.
inline bool is_float_midpoint(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t dropped_bits = (std::uint64_t{1} << 29) - 1;
  return (bits & dropped_bits) == std::uint64_t{1} << 28;
}

// A short decimal as float. Rounding is monotonic and every float midpoint is a double, so the
// correctly rounded double lies on the same side of each midpoint as the text: rounding it to
// float gives the text's correctly rounded float, unless it is itself a midpoint (then the text
// may lie on either side, and this declines with false). An integer is rounded to float
// directly. The smallest nonzero magnitude here, 10^-18, is far inside float's normal range.
inline bool short_decimal_to_float(const ShortDecimal &decimal, float &out) {
  float rounded;
  if (decimal.fraction_digits == 0) {
    rounded = static_cast<float>(static_cast<std::int64_t>(decimal.mantissa));
  } else {
    double value = short_decimal_magnitude(decimal);
    if (is_float_midpoint(value))
      return false;
    rounded = static_cast<float>(value);
  }
  out = decimal.negative ? -rounded : rounded;
  return true;
}

inline const char *scan_short_decimal_float(const char *p, const char *end, float &out) {
  ShortDecimal decimal = read_short_decimal(p, end);
  if (decimal.end == nullptr || !short_decimal_to_float(decimal, out))
    return nullptr;
  return decimal.end;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
