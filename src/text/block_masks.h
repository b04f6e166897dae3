// Byte-class masks of 32-byte blocks, beside match_mask (text/block_load.h): the vector readers'
// digit and line-terminator tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "block_masks.h belongs to the vector readers"
#endif

#include <immintrin.h>

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The two broadcast bytes of the non-digit test below, for a caller that makes them once.
struct NonDigitBytes {
  __m256i shift;
  __m256i last_digit;
};

inline NonDigitBytes make_non_digit_bytes() {
  return {_mm256_set1_epi8(0x50), _mm256_set1_epi8(-119)};
}

// Bit i set when byte i is not '0' to '9'. Adding 0x50 moves '0'..'9' to the 10 smallest signed
// byte values (-128..-119), so one signed comparison with -119 separates them from the rest.
inline std::uint32_t non_digit_mask(__m256i block, const NonDigitBytes &bytes) {
  __m256i shifted = _mm256_add_epi8(block, bytes.shift);
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(shifted, bytes.last_digit)));
}

inline std::uint32_t non_digit_mask(__m256i block) {
  return non_digit_mask(block, make_non_digit_bytes());
}

// Bits n to 31 set: the bytes of a 32-byte block at or beyond offset n (none when n is 32 or
// more; bzhi reads only the index's low byte, hence the test).
inline std::uint32_t bits_from(std::size_t n) {
  return n >= 32 ? 0u : ~_bzhi_u32(~0u, static_cast<unsigned>(n));
}

// The 64-bit mask of two consecutive 32-byte blocks, low block first.
inline std::uint64_t join_masks(std::uint32_t low, std::uint32_t high) {
  return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

// Bit i set when byte i is CR or LF. The table holds, at each low nibble, the one terminator
// with that nibble (0x0D, 0x0A) and elsewhere a byte whose nibble differs (0xFF at 0, 0x00
// beyond); vpshufb reads a byte with its top bit set as 0, which no such byte equals. So a byte
// equals its table entry exactly when it is a terminator: two operations instead of a pair of
// comparisons with two broadcast bytes.
inline std::uint32_t terminator_mask(__m256i block) {
  const __m256i table = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0, '\r', 0, 0, -1,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0, '\r', 0, 0);
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, block), block)));
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
