// A slider path item '|' x ':' y whose two numbers are short decimals, read from the line's
// masks and converted together (number/decimal_pair.h): the point reader's and the slider
// reader's one way to read such an item.
#pragma once

#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "decimal_items.h belongs to the vector readers"
#endif

#include <immintrin.h>

#include "hitobjects/line_masks.h"
#include "number/decimal_pair.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The item whose '|' is at window offset at, with its ':' and its stop at offsets at + colon
// and at + stop (all in the window), when both numbers are short decimals that
// decimal_pair_to_floats takes (plain and fractional items alike): written to point, truncated
// toward zero when truncate is set. False (declined) for any other item, which the number-by-
// number reader then decides; end is the end of the host's buffer.
[[gnu::always_inline]] inline bool read_decimal_pair_item(const LineMasks &m, unsigned at,
                                                          unsigned colon, unsigned stop,
                                                          const char *end, bool truncate,
                                                          PathPoint &point) {
  const unsigned x_length = colon - 1, y_length = stop - colon - 1;
  const std::uint64_t others = m.non_digits >> (at + 1);
  const DecimalField x{m.base + at + 1, x_length,
                       static_cast<std::uint32_t>(_bzhi_u64(others, x_length))};
  const DecimalField y{m.base + at + colon + 1, y_length,
                       static_cast<std::uint32_t>(_bzhi_u64(others >> colon, y_length))};
  __m128 values;
  if (!decimal_pair_to_floats(x, y, end, values))
    return false;
  // As truncate_toward_zero: through a 32-bit integer.
  if (truncate)
    values = _mm_cvtepi32_ps(_mm_cvttps_epi32(values));
  _mm_storel_pi(reinterpret_cast<__m64 *>(&point), values);
  return true;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
