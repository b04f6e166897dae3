// The five leading fields of a line that the fast path declines but whose masks still show a
// plain shape: x and y beyond the fast path's forms (mostly with a fraction, in version-128
// files), followed by fields the fast path takes. The plain readers would read the same values
// and stop at the same bytes, so the general reader takes the fields (and a circle's sample) from
// here, and the line still counts as read by the general path. Vector engines only: the plain
// engine reads these lines with the plain readers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "config.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "hitobjects/coordinates.h"
#include "hitobjects/fast_path.h"
#include "number/decimal_pair.h"
#include "number/digit_words.h"
#include "number/short_decimal.h"
#include "number/vector_constants.h"
#include "text/block_load.h"
#include "text/block_masks.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace decimal_fields {

// The n bytes at p (inside the line, followed by a ','), which the masks show to be digits
// with at most one '.' (dots, from p), as a coordinate: the decimals read_short_coordinate
// takes, up to 8 bytes with digits on both sides of the '.', from one word into the same short
// decimal. False for any other (the plain reader then decides).
inline bool read_masked_coordinate(const char *p, unsigned n, std::uint32_t dots,
                                   const char *buffer_end, float &out) {
  if (n - 1 >= 8)
    return false;
  const std::uint64_t word = load_word8(p, buffer_end);
  ShortDecimal decimal{p + n, 0, 0, false};
  if (dots == 0) {
    decimal.mantissa = combine_digits(word, n);
  } else {
    const unsigned integer_digits = _tzcnt_u32(dots);
    decimal.fraction_digits = n - integer_digits - 1;
    if (integer_digits == 0 || decimal.fraction_digits == 0)
      return false;
    decimal.mantissa =
        combine_digits(word, integer_digits) * integer_powers_of_ten[decimal.fraction_digits] +
        combine_digits(word >> (8 * (integer_digits + 1)), decimal.fraction_digits);
  }
  return short_decimal_to_float(decimal, out) && std::fabs(out) <= coordinate_bound;
}

// read_masked_coordinate's forms: 1 to 8 bytes, digits on both sides of a '.' (dots, at most
// one bit, from the field's first byte).
inline bool is_masked_coordinate_form(unsigned n, std::uint32_t dots) {
  return n - 1 < 8 && (dots & (1u | 1u << (n - 1))) == 0;
}

// x (the n_x bytes at p, ended by a ',') and y (the n_y bytes after that ',') as
// read_masked_coordinate reads each, in lanes 0 and 1: both at once where
// decimal_pair_to_floats takes them (at most 5 digits before the point, which keeps them within
// the bound), else one after the other.
inline bool read_masked_coordinates(const char *p, unsigned n_x, std::uint32_t x_dots, unsigned n_y,
                                    std::uint32_t y_dots, const char *buffer_end, __m128 &xy) {
  const char *const y_start = p + n_x + 1;
  if (is_masked_coordinate_form(n_x, x_dots) && is_masked_coordinate_form(n_y, y_dots) &&
      decimal_pair_to_floats({p, n_x, x_dots}, {y_start, n_y, y_dots}, buffer_end, xy))
    return true;
  float x, y;
  if (!read_masked_coordinate(p, n_x, x_dots, buffer_end, x) ||
      !read_masked_coordinate(y_start, n_y, y_dots, buffer_end, y))
    return false;
  xy = _mm_setr_ps(x, y, 0.0f, 0.0f);
  return true;
}

} // namespace decimal_fields

// Declines (returns false) unless the line's first 32 bytes hold x and y of 1 to 8 bytes, digits
// with at most one '.' between digits, each ended by a ',', followed by what the fast path
// takes after its coordinates (a time, type and hit sound of its lengths). The fields after the
// coordinates are read by the fast path itself, from a window that starts four bytes before the
// time with "0,0," in those four bytes: its coordinates are then replaced by x and y. Coordinates
// are truncated toward zero when truncate_coordinates (files of the versions that store whole
// coordinates), as the general reader truncates them.
inline bool try_decimal_hit_object(const HitObjectLine &line, bool truncate_coordinates,
                                   FastFields &out) {
  using namespace decimal_fields;
  const __m256i window = line.first_block;
  const std::uint32_t in_line = ~line.past_line;
  const std::uint32_t commas = match_mask(window, line.constants.comma_bytes) & in_line;
  const std::uint32_t dots = match_mask(window, vector_constants.dot_bytes) & in_line;
  // Up to the second comma, only digits, '.' and the two commas.
  const unsigned x_end = _tzcnt_u32(commas);
  const unsigned y_end = _tzcnt_u32(_blsr_u32(commas));
  const std::uint32_t others = non_digit_mask(window, line.constants.non_digit_bytes) & ~dots;
  if (y_end >= 32 || _bzhi_u32(others ^ commas, y_end + 1) != 0)
    return false;
  const std::uint32_t x_dots = _bzhi_u32(dots, x_end);
  const std::uint32_t y_dots = _bzhi_u32(dots >> (x_end + 1), y_end - x_end - 1);
  if (_blsr_u32(x_dots) != 0 || _blsr_u32(y_dots) != 0)
    return false;
  // The shifted window, its bytes beyond the line marked as the fast path expects them. x and y
  // take at least three bytes with their commas: the window starts inside the line.
  if (y_end < 3)
    return false;
  const unsigned shift = y_end - 3;
  const char *shifted_start = line.start + shift;
  const std::size_t shifted_length = line.length() - shift;
  const HitObjectLine shifted{
      shifted_start,
      line.end,
      line.buffer_end,
      _mm256_blend_epi32(load_block32(shifted_start, line.buffer_end),
                         _mm256_setr_epi8('0', ',', '0', ',', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                         0b00000001),
      shifted_length >= 32 ? 0u : ~_bzhi_u32(0xFFFFFFFF, static_cast<unsigned>(shifted_length)),
      line.constants};
  __m128 xy;
  if (!try_fast_hit_object(shifted, out) ||
      !read_masked_coordinates(line.start, x_end, x_dots, y_end - x_end - 1, y_dots,
                               line.buffer_end, xy))
    return false;
  if (truncate_coordinates)
    xy = _mm_cvtepi32_ps(_mm_cvttps_epi32(xy)); // as truncate_toward_zero: through an integer
  out.head = _mm_castps_si128(_mm_blend_ps(_mm_castsi128_ps(out.head), xy, 0b0011));
  out.end_of_fields += shift;
  return true;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
