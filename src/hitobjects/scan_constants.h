// Broadcast bytes of the hit-object vector readers, made once per section.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "text/block_masks.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2

// Broadcast bytes of the hit-object readers. The slider reader classifies a window of every
// slider line with the last four; read from here, each is one memory operand instead of a
// broadcast built again for each line.
struct HitObjectScanConstants {
  __m256i zero_bytes;
  __m256i comma_bytes;
  __m256i colon_bytes;
  __m256i bar_bytes;
  NonDigitBytes non_digit_bytes;
};

inline HitObjectScanConstants make_hit_object_scan_constants() {
  return {_mm256_set1_epi8('0'), _mm256_set1_epi8(','), _mm256_set1_epi8(':'),
          _mm256_set1_epi8('|'), make_non_digit_bytes()};
}

#else

// The plain readers need no constants.
struct HitObjectScanConstants {};

inline HitObjectScanConstants make_hit_object_scan_constants() { return {}; }

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
