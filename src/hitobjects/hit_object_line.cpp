#include "hitobjects/hit_object_line.h"

#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_samples.h"
#include "hitobjects/slider_paths.h"
#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "record/counters.h"
#include "record/host_arrays.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

constexpr float coordinate_bound = 131072.0f;

// One coordinate followed by ','; returns the position of that comma, or nullptr.
const char *scan_coordinate(const char *p, const char *line_end, float &out) {
  const char *after = scan_float_bounded(p, line_end, out, coordinate_bound);
  return after == p || after == line_end || *after != ',' ? nullptr : after;
}

// One integer field; returns the position after it and its white space, or nullptr.
const char *scan_integer(const char *p, const char *line_end, std::uint32_t &out) {
  std::int64_t value;
  const char *after = scan_int_prefix(p, line_end, value);
  out = static_cast<std::uint32_t>(value);
  return after == p ? nullptr : after;
}

float truncate_toward_zero(float value) {
  return static_cast<float>(static_cast<std::int32_t>(value));
}

// The four-field hit sample that starts at p and runs to the next ',' or the line end.
bool read_hit_sample_field(const char *p, const char *line_end, const char *end, TextSpan &out) {
  out = make_field_span(p, field_end(p, line_end, end));
  return is_valid_hit_sample(out, HitSampleMode::four_fields);
}

// The fast path of a hold note's end time: 1 to 8 bare digits ended by the line end, ':' or ','.
// Returns the position after the digits, or nullptr (declined) when the time has another form.
[[maybe_unused]] const char *read_short_end_time(const char *p, const char *line_end,
                                                 const char *end, double &out) {
  std::uint64_t word = load_line_word8(p, line_end, end);
  unsigned digits = leading_digit_count(word);
  if (digits == 0)
    return nullptr;
  const char *after = p + digits;
  if (after != line_end && *after != ':' && *after != ',')
    return nullptr;
  out = static_cast<double>(combine_eight_digits(word, digits));
  return after;
}

} // namespace

bool parse_hit_object_line(BeatmapRecord &record, HitObjectCounts &counts, const char *line,
                           const char *line_end, const char *end,
                           const HitObjectScanConstants &constants, HitObject &draft) {
  draft = fresh_hit_object();
  const char *p = scan_coordinate(line, line_end, draft.x);
  if (p == nullptr || (p = scan_coordinate(p + 1, line_end, draft.y)) == nullptr)
    return false;
  const char *time = p + 1;
  p = scan_time(time, line_end, draft.start_time);
  if (p == time || p == line_end || *p != ',')
    return false;
  p = scan_integer(p + 1, line_end, draft.type);
  if (p == nullptr || p == line_end || *p != ',')
    return false;
  p = scan_integer(p + 1, line_end, draft.hit_sound);
  if (p == nullptr || (p != line_end && *p != ','))
    return false;
  if (record.format_version <= 127) {
    draft.x = truncate_toward_zero(draft.x);
    draft.y = truncate_toward_zero(draft.y);
  }
  add_to_counter(record.slow_path_hit_object_count, 1);
  // A full hit_objects array rejects the line once it is counted, before a slider takes room.
  if (counts.hit_objects >= record.hit_objects.count)
    return false;
  return read_type_extras(record, counts, draft, p, line_end, end, constants);
}

bool read_type_extras(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                      const char *pos, const char *line_end, const char *end,
                      const HitObjectScanConstants &constants) {
  TimedExtras extras;
  switch (kind_of(draft.type)) {
  case HitObjectKind::circle:
    if (pos == line_end) {
      draft.hit_sample = {nullptr, 0};
      return true;
    }
    return read_hit_sample_field(pos + 1, line_end, end, draft.hit_sample);
  case HitObjectKind::slider:
    return pos != line_end &&
           read_slider_extras(record, counts, draft, pos + 1, line_end, end, constants);
  case HitObjectKind::spinner:
    if (!read_spinner_extras(pos, line_end, end, extras))
      return false;
    break;
  case HitObjectKind::hold:
    if (!read_hold_extras(pos, line_end, end, draft.start_time, extras))
      return false;
    break;
  case HitObjectKind::none:
    return false;
  }
  draft.end_time = extras.end_time;
  draft.hit_sample = extras.hit_sample;
  return true;
}

bool read_spinner_extras(const char *pos, const char *line_end, const char *end, TimedExtras &out) {
  if (pos == line_end)
    return false;
  const char *p = scan_time(pos + 1, line_end, out.end_time);
  if (p == pos + 1)
    return false;
  if (p == line_end) {
    out.hit_sample = {nullptr, 0};
    return true;
  }
  return *p == ',' && read_hit_sample_field(p + 1, line_end, end, out.hit_sample);
}

bool read_hold_extras(const char *pos, const char *line_end, const char *end, double start_time,
                      TimedExtras &out) {
  out.hit_sample = {nullptr, 0};
  if (pos == line_end || (line_end - pos == 1 && *pos == ',')) {
    out.end_time = start_time;
    return true;
  }
  if (*pos != ',')
    return false;
  const char *p = nullptr;
  if constexpr (takes_fast_paths)
    p = read_short_end_time(pos + 1, line_end, end, out.end_time);
  if (p == nullptr) {
    p = scan_time(pos + 1, line_end, out.end_time);
    if (p == pos + 1)
      return false;
  }
  if (p == line_end || *p == ',')
    return true;
  return *p == ':' && read_hit_sample_field(p + 1, line_end, end, out.hit_sample);
}

void store_hit_object(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                      std::int32_t time_offset, bool &previous_was_spinner) {
  const double offset = static_cast<double>(time_offset);
  const std::uint64_t index = counts.hit_objects;
  const HitObjectKind kind = kind_of(draft.type);
  const bool combo_bit = (draft.type & VESK_HIT_NEW_COMBO) != 0;
  draft.start_time = offset + draft.start_time;
  draft.new_combo = false;
  draft.combo_skip = 0;
  switch (kind) {
  case HitObjectKind::circle:
  case HitObjectKind::slider:
    draft.new_combo = combo_bit || index == 0 || previous_was_spinner;
    draft.combo_skip = combo_bit ? static_cast<std::uint8_t>((draft.type >> 4) & 7) : 0;
    draft.end_time = kind == HitObjectKind::circle ? draft.start_time : 0.0;
    break;
  case HitObjectKind::spinner:
    draft.x = 256.0f;
    draft.y = 192.0f;
    draft.new_combo = combo_bit;
    [[fallthrough]];
  case HitObjectKind::hold:
  case HitObjectKind::none:
    draft.end_time = draft.end_time + offset;
    if (draft.end_time < draft.start_time)
      draft.end_time = draft.start_time;
    break;
  }
  if (draft.hit_sample.length == 0)
    draft.hit_sample.data = nullptr;
  append_to_array(record.hit_objects, counts.hit_objects, draft);
  previous_was_spinner = kind == HitObjectKind::spinner;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
