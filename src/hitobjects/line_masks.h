// The byte classes of 64 bytes of a hit-object line as bit masks, made once per window, so that
// the slider reader takes field and item boundaries from them (tzcnt, blsr) instead of searching
// the text again for each question.
#pragma once

#include <cstdint>

#include <cstddef>

#include "config.h"
#include "hitobjects/scan_constants.h"
#include "number/short_decimal.h"
#include "text/block_load.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "text/block_masks.h"

#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Bit i of every mask stands for base[i]. The bytes at or beyond the line's end are in no class
// but non_digits and beyond_line, so nothing after the line decides a test; a byte past the 64
// is in no class at all, and a search that finds no bit has found nothing.
struct LineMasks {
  const char *base;
  std::uint64_t non_digits;
  std::uint64_t beyond_line;
  std::uint64_t commas;
  std::uint64_t colons;
  std::uint64_t bars;
};

inline constexpr unsigned line_window = 64;

#if VESK_HAS_AVX2

namespace line_masks_detail {
inline std::uint64_t match64(const Block64 &block, __m256i needles) {
  return join_masks(match_mask(block.low, needles), match_mask(block.high, needles));
}
} // namespace line_masks_detail

// Classifies the 64 bytes from base (at or before line_end); loads stop at end, the end of the
// host's buffer. The broadcast bytes come from constants, made once per section.
inline LineMasks classify_line_bytes(const char *base, const char *line_end, const char *end,
                                     const HitObjectScanConstants &constants) {
  using namespace line_masks_detail;
  const Block64 block = load_block64(base, end);
  // Whether the line ends within the 64 bytes depends on the line: no branch to mispredict.
  const std::size_t line_left = bytes_left(base, line_end);
  const std::uint64_t in_line =
      _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(line_left < 64 ? line_left : 64));
  const NonDigitBytes &non_digit_bytes = constants.non_digit_bytes;
  return {base,
          join_masks(non_digit_mask(block.low, non_digit_bytes),
                     non_digit_mask(block.high, non_digit_bytes)) |
              ~in_line,
          ~in_line,
          match64(block, constants.comma_bytes) & in_line,
          match64(block, constants.colon_bytes) & in_line,
          match64(block, constants.bar_bytes) & in_line};
}

// Kept out of line: the readers call it only when a window runs out, and inlined, its loads and
// compares crowd the registers (and spill slots) of every call of each of them.
[[gnu::noinline]] inline LineMasks classify_line_bytes(const char *base, const char *line_end,
                                                       const char *end) {
  return classify_line_bytes(base, line_end, end, make_hit_object_scan_constants());
}

#else

// The plain readers take no masks: every byte reads as an unknown non-digit, so that every
// reader of masks declines.
inline LineMasks classify_line_bytes(const char *base, const char *, const char *,
                                     const HitObjectScanConstants &) {
  return {base, ~std::uint64_t{0}, 0, 0, 0, 0};
}

inline LineMasks classify_line_bytes(const char *base, const char *, const char *) {
  return {base, ~std::uint64_t{0}, 0, 0, 0, 0};
}

#endif

// Offset of the first set bit of mask, or 64 when there is none.
inline unsigned first_bit(std::uint64_t mask) {
  return mask == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(mask));
}

inline bool has_bit(std::uint64_t mask, unsigned i) { return i < 64 && ((mask >> i) & 1) != 0; }

// The masks of the n bytes from offset at (n at most 64 - at), moved down to bit 0.
inline std::uint64_t field_bits(std::uint64_t mask, unsigned at, unsigned n) {
  return (mask >> at) & low_bits(n);
}

// Offset of p (at or after m.base, at or before line_end) in the window; a window that would
// show fewer than need bytes from p is replaced by the one that starts at p.
inline unsigned window_offset(LineMasks &m, const char *p, const char *line_end, const char *end,
                              unsigned need) {
  std::size_t at = static_cast<std::size_t>(p - m.base);
  if (at + need <= line_window)
    return static_cast<unsigned>(at);
  m = classify_line_bytes(p, line_end, end);
  return 0;
}

// For a reader that found no end within the window: moves the window to p, where it shows more
// of the line, and sets at to 0; false when it already starts there.
inline bool move_window(LineMasks &m, unsigned &at, const char *p, const char *line_end,
                        const char *end) {
  if (at == 0)
    return false;
  m = classify_line_bytes(p, line_end, end);
  at = 0;
  return true;
}

// Length of the field at offset at: the bytes before the next ',' or the line's end; 64 when
// neither is in the window.
inline unsigned field_length(const LineMasks &m, unsigned at) {
  return first_bit((m.commas | m.beyond_line) >> at);
}

// The layout of the decimal in the n bytes at offset at (1 <= n <= 64 - at, all in the line):
// false unless they are digits, with one optional '-' first and one optional '.'. Only the one
// or two non-digits are looked at again, to ask which they are.
inline bool masked_decimal_layout(const LineMasks &m, unsigned at, unsigned n,
                                  DecimalLayout &layout) {
  const char *p = m.base + at;
  std::uint64_t others = field_bits(m.non_digits, at, n);
  const bool negative = (others & 1) != 0 && p[0] == '-';
  others &= ~std::uint64_t{negative};
  const unsigned sign = negative ? 1 : 0;
  if (others == 0) {
    layout = {n - sign, 0, false, negative};
    return true;
  }
  const unsigned dot = first_bit(others);
  if ((others & (others - 1)) != 0 || p[dot] != '.')
    return false;
  layout = {dot - sign, n - dot - 1, true, negative};
  return true;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
