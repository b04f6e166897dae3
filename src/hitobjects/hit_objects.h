#pragma once

#include <cstdint>

#include "hitobjects/scan_constants.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads [HitObjects] from begin (after its header); returns the next header's start, or end.
const char *parse_hit_objects_section(BeatmapRecord &record, HitObjectCounts &counts,
                                      const char *begin, const char *end,
                                      const HitObjectScanConstants &constants,
                                      std::int32_t time_offset);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
