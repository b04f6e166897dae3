// Byte-class masks of a 32-byte window, shared by the hit-object fast path and the vector point
// reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "window_masks.h belongs to the vector readers"
#endif

#include <immintrin.h>

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Bit i set when byte i is not '0' to '9'. Adding 0x50 maps the digits onto -128 to -119, the
// only bytes that are then not greater than -119 as signed bytes.
inline std::uint32_t non_digit_mask(__m256i window) {
  __m256i shifted = _mm256_add_epi8(window, _mm256_set1_epi8(0x50));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(shifted, _mm256_set1_epi8(-119))));
}

// Bit i set when byte i equals the broadcast byte.
inline std::uint32_t byte_mask(__m256i window, __m256i broadcast) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(window, broadcast)));
}

// Bits of the window's bytes that lie before the line's end: the first n, at most all 32.
inline std::uint32_t in_line_bits(std::size_t n) {
  return _bzhi_u32(~0u, static_cast<unsigned>(n < 32 ? n : 32));
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
