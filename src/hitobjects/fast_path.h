// The hit-object fast path: reads the five leading fields of a typical line with one
// pattern-table lookup, or declines.
#pragma once

#include <cstddef>

#include "engine/driver_state.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

struct FastHitObject {
  HitObject draft;          // x, y, type, hit_sound and start_time (without time offset) set
  const char *after_fields; // the byte after the hit-sound field: the line end or a ','
  bool complete;            // circle shortcut: hit_sample settled, no extras left to read
};

// Declines (returns false) unless the line's five leading fields are short unsigned integers.
// end is the end of the host's buffer: no load reaches it.
bool try_fast_hit_object(const char *line, std::size_t length, const char *end,
                         const HitObjectScanConstants &constants, FastHitObject &out);

} // namespace VESK_VARIANT
} // namespace vesk
