// [TimingPoints]: one TimingPoint per accepted line, in line order.
#pragma once

#include <cstdint>

#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads [TimingPoints] from input.begin (after its header); returns the next header's start, or
// end. Rejected lines are counted in invalid_value_count.
const char *read_timing_points_section(SectionInput input, const TimingPointsContext &context);

// The general reader of one line [line, line_end), terminator excluded. commas, when given, is
// the line's comma mask (bit i: byte i is ','), usable for lines of at most 64 bytes; without
// it commas are searched for. False when the line is rejected.
bool parse_timing_point_line(const char *line, const char *line_end, const std::uint64_t *commas,
                             std::int32_t time_offset, TimingPoint &point);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
