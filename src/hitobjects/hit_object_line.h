// One hit-object line: the cursor that its readers share, the general reader of its five leading
// fields and the kind-specific readers of what follows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hitobjects/scan_constants.h"
#include "hitobjects/slider_paths.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// One line of [HitObjects] as each step that reads it sees it. Nothing at or beyond end decides
// anything; buffer_end (at or after end) only bounds loads.
struct HitObjectLine {
  const char *start;
  const char *end; // the line's terminator, or the end of the buffer
  const char *buffer_end;
#if VESK_HAS_AVX2
  __m256i first_block;     // the 32 bytes from start; those at or beyond buffer_end read as 0
  std::uint32_t past_line; // bit i set when byte i of first_block lies at or beyond end
#endif
  const HitObjectScanConstants &constants;

  std::size_t length() const { return static_cast<std::size_t>(end - start); }
};

// What the general and slider readers of one [HitObjects] section share: the host's arrays and
// their counts. counts.hit_objects is stale while the section is read (its loop keeps the next
// slot in a local and writes the count back when the section ends): these readers never use it.
struct HitObjectSection {
  BeatmapRecord &record;
  HitObjectCounts &counts;
};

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

// Reads the five leading fields of the line (leading white space included) into object, counts
// the line as read by the general path and reads the rest with read_type_extras. False when the
// line is rejected, or when hit_objects_full. Times are without the time offset.
bool parse_hit_object_line(const HitObjectLine &line, HitObjectSection &section,
                           bool hit_objects_full, HitObject &object);

// The readers of what follows the hit-sound field of a circle, a spinner and a hold note; pos is
// the byte after that field (the line's end or a ',').
bool read_circle_extras(const HitObjectLine &line, const char *pos, HitObject &object);
bool read_spinner_extras(const HitObjectLine &line, const char *pos, HitObject &object);
bool read_hold_extras(const HitObjectLine &line, const char *pos, HitObject &object);

// Reads what follows the hit-sound field of a slider (pos, the line's end or a ','): appends to
// the slider arrays; nothing stays behind when it returns false. For a caller that knows the
// kind already.
inline bool read_slider_line_extras(const HitObjectLine &line, const char *pos,
                                    HitObjectSection &section, HitObject &object) {
  return line.end - pos > 1 && is_curve_letter(pos[1]) &&
         read_slider_extras(section, object, pos + 1, line.end, line.buffer_end, line.constants);
}

// Reads what follows the hit-sound field; pos is the byte after it (the line's end or a ',').
// For a slider it appends to the slider arrays; nothing stays behind when it returns false.
// Inline, so that the section's loop calls the kind's reader directly.
inline bool read_type_extras(const HitObjectLine &line, const char *pos, HitObjectSection &section,
                             HitObject &object) {
  // The circle, spinner and hold readers are out of line and take the cursor in memory: each
  // gets its own copy, so that the slider's path (and the caller's) need not store it.
  switch (kind_of(object.type)) {
  case HitObjectKind::circle: {
    const HitObjectLine cursor = line;
    return read_circle_extras(cursor, pos, object);
  }
  case HitObjectKind::slider:
    return read_slider_line_extras(line, pos, section, object);
  case HitObjectKind::spinner: {
    const HitObjectLine cursor = line;
    return read_spinner_extras(cursor, pos, object);
  }
  case HitObjectKind::hold: {
    const HitObjectLine cursor = line;
    return read_hold_extras(cursor, pos, object);
  }
  case HitObjectKind::none:
    break;
  }
  return false;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
