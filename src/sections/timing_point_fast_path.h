// The vector reader of typical timing-point lines: eight fields of digits and commas, with an
// optional '-' and '.' in the beat length. It never rejects: it reads the line or declines it,
// and parse_timing_point_line decides every declined line. For every line it reads, the record
// is bit for bit the general reader's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// line and length: the line, terminator excluded; commas and non_digits: bit i set when byte i
// of the line is ',' (respectively not '0' to '9'), no bit at or beyond length; buffer_end: the
// end of the host's buffer, the bound of every load (loads may look past the line end, never
// past buffer_end). True when point was written. The generic implementation
// declines every line.
bool try_fast_timing_point(const char *line, std::size_t length, std::uint64_t commas,
                           std::uint64_t non_digits, std::int32_t time_offset,
                           const char *buffer_end, TimingPoint &point);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
