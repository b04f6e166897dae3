// Byte-class masks of 32-byte blocks, beside match_mask (text/block_load.h): the vector readers'
// digit test.
#pragma once

#include <cstdint>

#include "config.h"

#if !VESK_HAS_AVX2
#error "block_masks.h belongs to the vector readers"
#endif

#include <immintrin.h>

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Bit i set when byte i is not '0' to '9'. Adding 0x50 moves '0'..'9' to the 10 smallest signed
// byte values (-128..-119), so one signed comparison with -119 separates them from the rest.
inline std::uint32_t non_digit_mask(__m256i block) {
  __m256i shifted = _mm256_add_epi8(block, _mm256_set1_epi8(0x50));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(shifted, _mm256_set1_epi8(-119))));
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
