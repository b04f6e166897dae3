// The slider path's point items '|x:y' read from the line's byte masks: item boundaries from the
// separator masks, numbers from the digit masks, several digits at a time; or a decline.
#pragma once

#include <cstdint>

#include "hitobjects/line_masks.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads the items from bar (a '|') while each is two short decimals x ':' y followed by '|' or
// ',', storing at most room points from out, truncated toward zero when truncate is set. Stops,
// without error, at the first item it does not read itself (a curve change, white space, a long
// number, ...): the plain reader takes that one. Only bytes before line_end are looked at; no
// load reaches end (the end of the host's buffer). m may move to a later window.
PointRun read_point_run(LineMasks &m, const char *bar, const char *line_end, const char *end,
                        bool truncate, PathPoint *out, std::uint64_t room);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
