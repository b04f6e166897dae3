// Broadcast bytes and digit weights of the hit-object vector readers, made once per section.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2
#include <immintrin.h>
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2

// Broadcast bytes and digit weights of the hit-object readers.
struct HitObjectScanConstants {
  __m256i zero_bytes;
  __m256i comma_bytes;
  __m128i digit_pair_weights; // bytes 10, 1 four times, then zeros: joins two digits
  __m128i digit_quad_weights; // words 100, 1, 100, 1, then zeros: joins two digit pairs
};

inline HitObjectScanConstants make_hit_object_scan_constants() {
  return {_mm256_set1_epi8('0'), _mm256_set1_epi8(','),
          _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0),
          _mm_setr_epi16(100, 1, 100, 1, 0, 0, 0, 0)};
}

#else

// The plain readers need no constants.
struct HitObjectScanConstants {};

inline HitObjectScanConstants make_hit_object_scan_constants() { return {}; }

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
