// Per-call state that the driver keeps and hands to the section readers.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

// An ApproachRate accepted by [Difficulty], applied when the parse ends.
struct PendingApproachRate {
  double value = 0.0;
  bool present = false;
};

struct EditorContext {
  bool &velocity_presets_seen;
  BeatmapRecord &record;
  std::uint64_t &velocity_preset_count;
};

struct DifficultyContext {
  PendingApproachRate &pending_approach_rate;
  BeatmapRecord &record;
};

// Next free index of hit_objects, sliders, slider_segments and slider_points.
struct HitObjectCounts {
  std::uint64_t hit_objects = 0;
  std::uint64_t sliders = 0;
  std::uint64_t slider_segments = 0;
  std::uint64_t slider_points = 0;
};

// Broadcast bytes and digit weights of the hit-object readers.
struct HitObjectScanConstants {
  __m256i comma_bytes;
  __m256i colon_bytes;
  __m256i bar_bytes;
  __m256i zero_bytes;
  __m128i digit_pair_weights; // bytes 10, 1 four times, then zeros: joins two digits
  __m128i digit_quad_weights; // words 100, 1, 100, 1, then zeros: joins two digit pairs
};

inline HitObjectScanConstants make_hit_object_scan_constants() {
  return {_mm256_set1_epi8(','),
          _mm256_set1_epi8(':'),
          _mm256_set1_epi8('|'),
          _mm256_set1_epi8('0'),
          _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0),
          _mm_setr_epi16(100, 1, 100, 1, 0, 0, 0, 0)};
}

} // namespace VESK_VARIANT
} // namespace vesk
