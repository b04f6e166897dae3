// One hit-object line: the general reader of its five leading fields, the kind-specific readers
// of what follows them, and the store that completes and appends the object.
#pragma once

#include <cstdint>

#include "hitobjects/scan_constants.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

enum class HitObjectKind { circle, slider, spinner, hold, none };

// The first of the circle, slider, spinner and hold-note bits that is set.
inline HitObjectKind kind_of(std::uint32_t type) {
  if (type & VESK_HIT_CIRCLE)
    return HitObjectKind::circle;
  if (type & VESK_HIT_SLIDER)
    return HitObjectKind::slider;
  if (type & VESK_HIT_SPINNER)
    return HitObjectKind::spinner;
  if (type & VESK_HIT_HOLD)
    return HitObjectKind::hold;
  return HitObjectKind::none;
}

// A draft as a fresh line starts it: times still without the time offset.
inline HitObject fresh_hit_object() {
  HitObject draft{};
  draft.slider_index = -1;
  return draft;
}

// Reads the five leading fields of [line, line_end) (leading white space included) into a fresh
// draft, counts the line as read by the general path and reads the rest with read_type_extras.
// end is the end of the host's buffer. False when the line is rejected, or when hit_objects is
// full.
bool parse_hit_object_line(BeatmapRecord &record, HitObjectCounts &counts, const char *line,
                           const char *line_end, const char *end,
                           const HitObjectScanConstants &constants, HitObject &draft);

// Reads what follows the hit-sound field; pos is the byte after it (line_end or a ','). For a
// slider it appends to the slider arrays; nothing stays behind when it returns false.
bool read_type_extras(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                      const char *pos, const char *line_end, const char *end,
                      const HitObjectScanConstants &constants);

// The end time as read and the hit sample of a spinner or a hold note.
struct TimedExtras {
  double end_time;
  TextSpan hit_sample;
};

bool read_spinner_extras(const char *pos, const char *line_end, const char *end, TimedExtras &out);
bool read_hold_extras(const char *pos, const char *line_end, const char *end, double start_time,
                      TimedExtras &out);

// Completes the draft in place (times, combo, spinner position) and appends it. The caller has
// checked that hit_objects has room.
void store_hit_object(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                      std::int32_t time_offset, bool &previous_was_spinner);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
