// 64-byte windows of the list sections: the masks of a line of at most 64 bytes, from one or two
// 32-byte loads at its start (the vector readers take field boundaries and digit runs from
// them), and the line terminators of a window (line starts follow from them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "line_window.h belongs to the vector readers"
#endif

#include <immintrin.h>

#include "text/block_load.h"
#include "text/block_masks.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Bit i set when byte i of the line is ',' (respectively not '0' to '9'); no bit at or beyond
// the line's length.
struct ListLineMasks {
  std::uint64_t commas;
  std::uint64_t non_digits;
};

// The broadcast bytes of line_masks, made once per section: every vector register is lost at
// a call, and a section loop calls its general reader, so a compiler otherwise builds them
// again for every line.
struct ListLineBytes {
  __m256i commas;
  NonDigitBytes non_digits;
};

inline ListLineBytes make_list_line_bytes() {
  return {_mm256_set1_epi8(','), make_non_digit_bytes()};
}

// The same bytes in memory where the compiler does not see them (defined in line_window.cpp):
// a loop that reads them there uses each as a memory operand, instead of holding them in
// registers that every call it makes loses, to be loaded again on the next pass.
[[gnu::visibility("hidden")]] extern const ListLineBytes list_line_bytes;

// line: a line of at most 64 bytes, terminator excluded, and low its first 32 bytes as
// load_block32 gives them; end: the end of the host's buffer. The second block is loaded only
// for a line longer than 32 bytes, so no load starts at or beyond end.
inline ListLineMasks line_masks(__m256i low, const char *line, std::size_t length, const char *end,
                                const ListLineBytes &bytes) {
  std::uint32_t commas_high = 0, non_digits_high = 0;
  if (length > 32) {
    const __m256i high = load_block32(line + 32, end);
    commas_high = match_mask(high, bytes.commas);
    non_digits_high = non_digit_mask(high, bytes.non_digits);
  }
  const std::uint64_t inside = low_bits(length);
  return {join_masks(match_mask(low, bytes.commas), commas_high) & inside,
          join_masks(non_digit_mask(low, bytes.non_digits), non_digits_high) & inside};
}

// Bit i set when byte i of the 64 bytes from window is CR or LF; no bit at or beyond end.
inline std::uint64_t window_terminator_mask(const char *window, const char *end) {
  const Block64 block = load_block64(window, end);
  return join_masks(terminator_mask(block.low), terminator_mask(block.high));
}

// The masks of 64 bytes that lie inside the buffer: bit i set when byte i is CR or LF
// (terminators), ',' (commas), not '0' to '9' (non_digits).
struct WindowMasks {
  std::uint64_t terminators;
  std::uint64_t commas;
  std::uint64_t non_digits;
};

inline WindowMasks full_window_masks(const char *window, const ListLineBytes &bytes) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(window));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(window + 32));
  return {
      join_masks(terminator_mask(low), terminator_mask(high)),
      join_masks(match_mask(low, bytes.commas), match_mask(high, bytes.commas)),
      join_masks(non_digit_mask(low, bytes.non_digits), non_digit_mask(high, bytes.non_digits))};
}

// window_terminator_mask of 64 bytes that lie inside the buffer.
inline std::uint64_t full_window_terminator_mask(const char *window) {
  return join_masks(
      terminator_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(window))),
      terminator_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(window + 32))));
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
