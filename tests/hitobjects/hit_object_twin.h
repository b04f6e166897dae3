// The hit-object readers of the twin build (the other value of VESK_FAST_PATHS, linked into
// every test), declared in its namespace with the same types as the primary build's headers.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/driver_state.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/hit_samples.h"

namespace vesk::VESK_TWIN_VARIANT {

// twin_mode converts through the underlying value, so these numbers must equal the primary build's
// HitSampleMode values.
enum class HitSampleMode : unsigned { two_fields = 2, four_fields = 4 };
bool is_valid_hit_sample(TextSpan span, HitSampleMode mode);
bool is_valid_edge_sets(TextSpan span, std::int32_t slides);

// These fields must mirror vesk::HitObjectCounts in order and type, because the size assertion
// below checks only the size.
struct HitObjectCounts {
  std::uint64_t hit_objects = 0;
  std::uint64_t sliders = 0;
  std::uint64_t slider_segments = 0;
  std::uint64_t slider_points = 0;
};

// twin_constants fills these fields by position from the primary build's constants, so their order
// must match that struct.
struct HitObjectScanConstants {
  __m256i comma_bytes;
  __m256i colon_bytes;
  __m256i bar_bytes;
  __m256i zero_bytes;
  __m128i digit_pair_weights;
  __m128i digit_quad_weights;
};

const char *parse_hit_objects_section(BeatmapRecord &record, HitObjectCounts &counts,
                                      const char *begin, const char *end,
                                      const HitObjectScanConstants &constants,
                                      std::int32_t time_offset);

} // namespace vesk::VESK_TWIN_VARIANT

namespace vesk::test {

namespace twin = vesk::VESK_TWIN_VARIANT;

// Equal sizes catch an added or removed field, but not a reordered one.
static_assert(sizeof(twin::HitObjectCounts) == sizeof(vesk::HitObjectCounts));
static_assert(sizeof(twin::HitObjectScanConstants) == sizeof(vesk::HitObjectScanConstants));

inline twin::HitSampleMode twin_mode(vesk::HitSampleMode mode) {
  return static_cast<twin::HitSampleMode>(static_cast<unsigned>(mode));
}

// The twin parser can then run with the same scan constants the primary build prepared.
inline twin::HitObjectScanConstants twin_constants(const vesk::HitObjectScanConstants &c) {
  return {c.comma_bytes, c.colon_bytes,        c.bar_bytes,
          c.zero_bytes,  c.digit_pair_weights, c.digit_quad_weights};
}

} // namespace vesk::test
