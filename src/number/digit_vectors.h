// Digit bytes joined into numbers inside vector registers by multiply-adds: the bytes must be
// digit values 0 to 9 (not text), each number right-aligned in its group with zero bytes
// before it, which add nothing.
#pragma once

#include "config.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Every 32-bit lane's four digit bytes a b c d as 1000a + 100b + 10c + d: adjacent bytes
// joined as 10 * first + second in 16-bit lanes, then adjacent pairs as 100 * first + second.
inline __m128i join_digit_quads(__m128i digits) {
  const __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A)); // bytes 10, 1
  return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));                // words 100, 1
}

inline __m256i join_digit_quads(__m256i digits) {
  const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A)); // bytes 10, 1
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));                // words 100, 1
}

// Adjacent four-digit values (join_digit_quads) joined as 10000 * first + second: 32-bit lane
// j of the result (lanes 0 and 1 of each 128-bit half) joins lanes 2j and 2j + 1 of quads.
inline __m128i join_quad_pairs(__m128i quads) {
  return _mm_madd_epi16(_mm_packus_epi32(quads, quads), _mm_set1_epi32(0x00012710)); // 10000, 1
}

inline __m256i join_quad_pairs(__m256i quads) {
  return _mm256_madd_epi16(_mm256_packus_epi32(quads, quads),
                           _mm256_set1_epi32(0x00012710)); // 10000, 1
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
