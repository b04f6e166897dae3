// Two short decimals converted together, one in each 128-bit lane: the x and y of a coordinate
// pair, whose bounds the caller found from byte masks. The same correctly rounded floats as
// short_decimal_to_float gives for each, from one shuffle, two multiply-add steps and one
// two-lane division instead of two conversions one after the other.
#pragma once

#include <array>
#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "decimal_pair.h belongs to the vector readers"
#endif

#include <immintrin.h>

#include "number/digit_vectors.h"
#include "number/powers_of_ten.h"
#include "number/vector_constants.h"
#include "text/block_load.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// One field of a pair: its bytes and which of them are not digits.
struct DecimalField {
  const char *start;
  unsigned length;
  std::uint32_t others; // bit i set when byte i is not '0' to '9'; no bit from length on
};

namespace decimal_pair_detail {

// A field of up to 8 digits and a point; the text has its value below 10^5 (at most 5 digits
// before the point), so it lies within every coordinate bound and its mantissa, below 10^8, is
// exact in a 32-bit lane.
inline constexpr unsigned max_field = 9;
inline constexpr unsigned max_digits = 8;
inline constexpr unsigned max_integer_digits = 5;

// How a field of n bytes with its point at byte p (p == n: no point) becomes its value: the
// shuffle that drops the point and right-aligns the digits in the lane (zeros before them: an
// index with its top bit set writes 0), and the power of ten that divides the mantissa. At most
// 8 digits fill bytes 8 to 15, so byte 0 of a taken row is always 0x80; a row whose layout is
// not taken holds 0 there.
struct alignas(32) FieldRow {
  std::array<std::int8_t, 16> shuffle;
  double divisor;
};

constexpr FieldRow make_field_row(unsigned n, unsigned p) {
  FieldRow row{{}, 1.0};
  const bool has_point = p < n;
  const unsigned digits = n - (has_point ? 1 : 0);
  if (p > n || digits == 0 || digits > max_digits || p > max_integer_digits)
    return row;
  for (unsigned j = 0; j < 16; ++j) {
    const int k = static_cast<int>(j) - static_cast<int>(16 - digits); // the digit's rank
    if (k < 0)
      row.shuffle[j] = -128;
    else
      row.shuffle[j] = static_cast<std::int8_t>(k + (has_point && k >= static_cast<int>(p)));
  }
  row.divisor = double_powers_of_ten[has_point ? n - p - 1 : 0];
  return row;
}

// Row [n][p] for fields of 0 to 15 bytes, the point at p (0 to 15; n when none); rows of more
// than max_field bytes are never taken (they let one test bound both lengths of a pair).
inline constexpr unsigned field_lengths = 16;
static_assert(max_field < field_lengths);
using FieldRows = std::array<std::array<FieldRow, 16>, field_lengths>;

constexpr FieldRows make_field_rows() {
  FieldRows rows{};
  for (unsigned n = 0; n < field_lengths; ++n)
    for (unsigned p = 0; p < 16; ++p)
      rows[n][p] = make_field_row(n, p);
  return rows;
}

inline constexpr FieldRows field_rows = make_field_rows();

static_assert(field_rows[0][0].shuffle[0] == 0); // empty
static_assert(field_rows[1][0].shuffle[0] == 0); // '.' alone
static_assert(field_rows[6][6].shuffle[0] == 0); // 6 integer digits
static_assert(field_rows[9][9].shuffle[0] == 0); // 9 digits
static_assert(field_rows[10][4].shuffle[0] == 0 && field_rows[15][15].shuffle[0] == 0); // too long
static_assert(field_rows[9][3].shuffle[8] == 0 && field_rows[9][3].shuffle[11] == 4 &&
              field_rows[9][3].divisor == 1e5);                                       // '123.45678'
static_assert(field_rows[2][1].shuffle[15] == 0 && field_rows[2][1].divisor == 1.0);  // '5.'
static_assert(field_rows[2][0].shuffle[15] == 1 && field_rows[2][0].divisor == 10.0); // '.5'

// The 16 bytes from a and from b, in the low and the high lane, where either would reach the
// buffer's end: out of line, so that the usual path keeps no local block on its stack.
[[gnu::noinline, gnu::cold]] inline __m256i load_pair_near_end(const char *a, const char *b,
                                                               const char *end) {
  return _mm256_set_m128i(load_block16(b, end), load_block16(a, end));
}

} // namespace decimal_pair_detail

// The two fields as floats in lanes 0 and 1 of out, each the text's value correctly rounded, as
// short_decimal_to_float gives it. Declines (false) unless each field is 1 to 8 digits with at
// most one '.' and at most 5 digits before it (no sign), or where a value is a float midpoint
// (short_decimal_to_float declines those too). b starts after a (the y after the x): where 16
// bytes from b lie in the buffer, so do those from a. Loads stop at end, the end of the host's
// buffer.
[[gnu::always_inline]] inline bool
decimal_pair_to_floats(const DecimalField &a, const DecimalField &b, const char *end, __m128 &out) {
  using namespace decimal_pair_detail;
  // Both lengths below 16 in one test: the rows of 10 to 15 bytes are never taken.
  if ((a.length | b.length) >= field_lengths)
    return false;
  const FieldRow &row_a = field_rows[a.length][_tzcnt_u32(a.others | 1u << a.length)];
  const FieldRow &row_b = field_rows[b.length][_tzcnt_u32(b.others | 1u << b.length)];
  if (static_cast<std::int8_t>(row_a.shuffle[0] & row_b.shuffle[0]) >= 0)
    return false;
  __m256i text;
  if (bytes_left(b.start, end) >= 16)
    text = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a.start))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(b.start)), 1);
  else
    text = load_pair_near_end(a.start, b.start, end);
  // Each field's one non-digit, if any, must be a '.'.
  const auto points = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(text, vector_constants.dot_bytes)));
  const std::uint32_t others = a.others | b.others << 16;
  if ((_andn_u32(points, others) | _blsr_u32(a.others) | _blsr_u32(b.others)) != 0)
    return false;
  const __m256i shuffle = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i *>(row_a.shuffle.data()))),
      _mm_load_si128(reinterpret_cast<const __m128i *>(row_b.shuffle.data())), 1);
  // '0' to '9' masked to 0 to 9; the zeros the shuffle wrote stay 0.
  const __m256i digits =
      _mm256_and_si256(_mm256_shuffle_epi8(text, shuffle), vector_constants.low_nibble_bytes);
  // Dword 1 of each lane: digits 8 to 15 joined, the whole mantissa.
  const __m256i eights = join_quad_pairs(join_digit_quads(digits));
  const __m128i mantissas = _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(eights, _mm256_setr_epi32(1, 5, 1, 5, 1, 5, 1, 5)));
  // Exact mantissa over an exact power of ten: one correctly rounded division per lane.
  const __m128d values = _mm_div_pd(_mm_cvtepi32_pd(mantissas),
                                    _mm_loadh_pd(_mm_load_sd(&row_a.divisor), &row_b.divisor));
  // A double that is a float midpoint (its 29 dropped bits 1 followed by zeros): declined.
  const __m128i dropped =
      _mm_and_si128(_mm_castpd_si128(values), _mm_set1_epi64x((std::int64_t{1} << 29) - 1));
  if (_mm_movemask_pd(_mm_castsi128_pd(_mm_cmpeq_epi64(
          dropped, _mm256_castsi256_si128(vector_constants.float_midpoint_bits)))) != 0)
    return false;
  out = _mm_cvtpd_ps(values);
  return true;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
