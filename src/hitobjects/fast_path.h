// The hit-object fast path: reads the five leading fields of a typical line, or declines. The
// AVX2 implementation reads them with one pattern-table lookup, the generic one with a byte loop;
// both take a line by one shape rule on its bytes, so that they count the same lines as read by
// the fast path (fast_path_hit_object_count) and store the same records.
#pragma once

#include <cstddef>

#include "hitobjects/scan_constants.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Declines (returns false) unless the line's first 32 bytes start with x, y and type of 1 to 3
// digits, a time of 1 to 10 digits (at most 2^31 - 1) and a hit sound of 1 or 2 digits, each
// ended by a ',' (the hit sound also by the line end). end is the end of the host's buffer: no
// load reaches it.
bool try_fast_hit_object(const char *line, std::size_t length, const char *end,
                         const HitObjectScanConstants &constants, FastHitObject &out);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
