// The vector reader of slider path points: one or two items '|x:y' of 1-to-4-digit unsigned
// coordinates per step, or a decline.
#pragma once

#include "hitobjects/scan_constants.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// bar points at an item's '|'. Only bytes before line_end are looked at; no load reaches end
// (the end of the host's buffer). The generic implementation declines every item.
VectorPoints read_points_vector(const char *bar, const char *line_end, const char *end,
                                const HitObjectScanConstants &constants);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
