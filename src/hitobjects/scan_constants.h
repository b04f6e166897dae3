// Broadcast bytes of the hit-object vector readers, made once per section.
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

// Broadcast bytes of the hit-object readers.
struct HitObjectScanConstants {
  __m256i zero_bytes;
  __m256i comma_bytes;
};

inline HitObjectScanConstants make_hit_object_scan_constants() {
  return {_mm256_set1_epi8('0'), _mm256_set1_epi8(',')};
}

#else

// The plain readers need no constants.
struct HitObjectScanConstants {};

inline HitObjectScanConstants make_hit_object_scan_constants() { return {}; }

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
