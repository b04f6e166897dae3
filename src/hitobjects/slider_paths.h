// The slider reader: path, slides, length and sample fields of a slider line.
#pragma once

#include "hitobjects/scan_constants.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

struct HitObjectSection; // hit_object_line.h: the host's arrays and counts

inline bool is_curve_letter(char c) { return c == 'B' || c == 'C' || c == 'L' || c == 'P'; }

// Reads a slider's fields from p, the byte after the comma that ends the hit-sound field (before
// line_end, a curve letter: the caller looks at it, so that a line without one costs no call), to
// line_end. On success it has appended the slider's points, its segments (format versions from
// 128) and its SliderRecord to the section's arrays, and set the draft's slider_index and
// hit_sample. On failure every counter is back where it was and sliders is untouched. end is
// the end of the host's buffer. Six arguments, all in registers: a seventh, on the stack, made
// the reader set up a second frame pointer to reach it.
bool read_slider_extras(HitObjectSection &section, HitObject &draft, const char *p,
                        const char *line_end, const char *end,
                        const HitObjectScanConstants &constants);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
