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

// The third field of an event line, given the bytes after the type's comma: blanks around it
// and one pair of enclosing double quotes dropped. False when the line has no third field.
bool read_event_filename(const char *rest, const char *line_end, TextSpan &name);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
