// [Events]: background and video file names, break periods; every other event line is counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads [Events] from begin (after its header); returns the next header's start, or end.
const char *read_events_section(SectionInput input, const EventsContext &context);

// Hands one content line (terminator excluded) to the handler of its event type, or counts it
// in ignored_event_count.
void dispatch_event_line(BeatmapRecord &record, std::uint64_t &break_count, const char *line,
                         std::size_t length, std::int32_t time_offset);

// The third field of an event line, given the bytes after the type's comma: blanks around it
// and one pair of enclosing double quotes dropped. False when the line has no third field.
bool read_event_filename(const char *rest, const char *line_end, TextSpan &name);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
