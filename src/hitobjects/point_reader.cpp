#include "hitobjects/point_reader.h"

#include "config.h"

#if VESK_HAS_AVX2

#include <immintrin.h>

#include <cstdint>

#include "hitobjects/point_shuffle_table.h"
#include "text/block_load.h"
#include "text/block_masks.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// The byte classes of the window from an item's '|'; bytes at or beyond the line's end belong
// to none of them except the non-digits.
struct ItemMasks {
  std::uint32_t non_digits;
  std::uint32_t colons;
  std::uint32_t bars;
  std::uint32_t stops; // '|' or ','
};

// Three shapes that make up most paths, each with its two-item shuffle: '|ddd:ddd', '|ddd:dd'
// and '|d:d'. An item of the shape has non-digits exactly at `non_digits` within its `width`
// bytes, the ':' at `colon`, and a '|' or ',' right after it.
struct RepeatedShape {
  std::uint32_t non_digits;
  unsigned colon;
  unsigned width;
  PointShuffle shuffle;
};

constexpr RepeatedShape repeated_shapes[] = {
    {0x11, 4, 8, make_point_shuffle(3, 3, 2)},
    {0x11, 4, 7, make_point_shuffle(3, 2, 2)},
    {0x05, 2, 4, make_point_shuffle(1, 1, 2)},
};

bool bit(std::uint32_t mask, unsigned i) { return ((mask >> i) & 1) != 0; }

bool has_shape(const ItemMasks &m, const RepeatedShape &shape, unsigned at) {
  return ((m.non_digits >> at) & _bzhi_u32(~0u, shape.width)) == shape.non_digits &&
         bit(m.colons, at + shape.colon) && bit(m.stops, at + shape.width);
}

// Digit counts of the item whose '|' is bit 0 of the shifted masks: true when x and y have 1 to
// 4 digits, with a ':' between them and a '|' or ',' after y.
bool measure_item(std::uint32_t non_digits, std::uint32_t colons, std::uint32_t stops, unsigned &lx,
                  unsigned &ly) {
  std::uint32_t after_bar = non_digits & ~1u;
  unsigned colon = _tzcnt_u32(after_bar);
  unsigned stop = _tzcnt_u32(_blsr_u32(after_bar));
  lx = colon - 1;
  ly = stop - colon - 1;
  return lx - 1 <= 3 && ly - 1 <= 3 && bit(colons, colon) && bit(stops, stop);
}

std::uint8_t shuffle_index(unsigned lx, unsigned ly) {
  return static_cast<std::uint8_t>(4 * (lx - 1) + (ly - 1));
}

__m128i load_shuffle(const PointShuffle &shuffle) {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(shuffle.bytes));
}

} // namespace

VectorPoints read_points_vector(const char *bar, const char *line_end, const char *end,
                                const HitObjectScanConstants &constants) {
  VectorPoints result{0, {}, bar};
  if constexpr (!takes_fast_paths)
    return result;
  __m256i window = load_block32(bar, end);
  std::uint32_t in_line =
      static_cast<std::uint32_t>(low_bits(line_end > bar ? bytes_left(bar, line_end) : 0));
  ItemMasks m;
  m.non_digits = non_digit_mask(window) | ~in_line;
  m.colons = match_mask(window, ':') & in_line;
  m.bars = match_mask(window, '|') & in_line;
  m.stops = (m.bars | match_mask(window, ',')) & in_line;
  if (!bit(m.bars, 0))
    return result;

  __m128i zeros = _mm256_castsi256_si128(constants.zero_bytes);
  __m128i digits = _mm_sub_epi8(_mm256_castsi256_si128(window), zeros);
  __m128i image = _mm_setzero_si128();
  unsigned count = 0, next = 0;
  for (const RepeatedShape &shape : repeated_shapes) {
    if (!has_shape(m, shape, 0))
      continue;
    count = bit(m.bars, shape.width) && has_shape(m, shape, shape.width) ? 2 : 1;
    next = count * shape.width;
    image = _mm_shuffle_epi8(digits, load_shuffle(shape.shuffle));
    if (count == 1)
      image = _mm_move_epi64(image); // the second image holds whatever followed: clear it
    break;
  }
  if (count == 0) {
    unsigned lx, ly;
    if (!measure_item(m.non_digits, m.colons, m.stops, lx, ly))
      return result;
    next = lx + ly + 2;
    count = 1;
    image = _mm_shuffle_epi8(digits, load_shuffle(point_shuffle_table[shuffle_index(lx, ly)]));
    unsigned lx2, ly2;
    if (bit(m.bars, next) &&
        measure_item(m.non_digits >> next, m.colons >> next, m.stops >> next, lx2, ly2)) {
      __m128i digits2 = _mm_sub_epi8(load_block16(bar + next, end), zeros);
      __m128i image2 =
          _mm_shuffle_epi8(digits2, load_shuffle(point_shuffle_table[shuffle_index(lx2, ly2)]));
      image = _mm_or_si128(image, _mm_bslli_si128(image2, 8));
      next += lx2 + ly2 + 2;
      count = 2;
    }
  }

  __m128i pair_weights =
      _mm_unpacklo_epi64(constants.digit_pair_weights, constants.digit_pair_weights);
  __m128i quad_weights =
      _mm_unpacklo_epi64(constants.digit_quad_weights, constants.digit_quad_weights);
  __m128i values = _mm_madd_epi16(_mm_maddubs_epi16(image, pair_weights), quad_weights);
  _mm_storeu_ps(&result.points[0].x, _mm_cvtepi32_ps(values));
  result.count = count;
  result.next = bar + next;
  return result;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#else

namespace vesk {
namespace VESK_IMPLEMENTATION {

VectorPoints read_points_vector(const char *bar, const char *, const char *,
                                const HitObjectScanConstants &) {
  return {0, {}, bar};
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
