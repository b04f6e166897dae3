// The 64-byte first window of the list readers: one pair of 32-byte loads at the line start
// yields the line end and, for timing points, the comma and non-digit masks of the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "implementation_types.h"
#include "text/block_load.h"
#include "text/byte_search.h"
#include "text/line_scanner.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "text/block_masks.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2

// Two 32-byte blocks from pos; the second is all zero when the buffer ends within the first,
// so no load ever starts at or beyond end.
struct WindowBlocks {
  __m256i low;
  __m256i high;
};

inline WindowBlocks load_window64(const char *pos, const char *end) {
  std::size_t left = bytes_left(pos, end);
  return {load_block32(pos, end), left > 32 ? load_block32(pos + 32, end) : _mm256_setzero_si256()};
}

inline std::uint64_t join_masks(std::uint32_t low, std::uint32_t high) {
  return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

inline std::uint64_t window_match_mask(const WindowBlocks &window, char c) {
  return join_masks(match_mask(window.low, c), match_mask(window.high, c));
}

inline std::uint64_t window_terminator_mask(const WindowBlocks &window) {
  return window_match_mask(window, '\r') | window_match_mask(window, '\n');
}

inline std::uint64_t window_non_digit_mask(const WindowBlocks &window) {
  return join_masks(non_digit_mask(window.low), non_digit_mask(window.high));
}

// The first CR or LF at or after pos, or end, given the window loaded at pos: the window first,
// then 32-byte blocks. Hits at or beyond end are masked off, although the zero fill never makes
// one.
inline const char *line_end_from_window(const char *pos, const char *end,
                                        const WindowBlocks &window) {
  std::size_t left = bytes_left(pos, end);
  std::uint64_t hits = window_terminator_mask(window) & low_bits(left);
  if (hits != 0)
    return pos + __builtin_ctzll(hits);
  return left <= 64 ? end : find_line_terminator(pos + 64, end);
}

// Forced inline: called out of line, the 40-byte result goes through memory, which costs the
// timing-point loop more than the fast path saves on a short line.
[[gnu::always_inline]] inline WindowLine load_window_line(const char *pos, const char *end) {
  WindowBlocks window = load_window64(pos, end);
  Line line = line_ending_at(pos, line_end_from_window(pos, end, window), end);
  std::uint64_t inside = low_bits(line.length);
  return {line, window_match_mask(window, ',') & inside, window_non_digit_mask(window) & inside};
}

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
