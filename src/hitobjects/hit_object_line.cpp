#include "hitobjects/hit_object_line.h"

#include <cstddef>

#include "hitobjects/coordinates.h"
#include "hitobjects/decimal_leading_fields.h"
#include "hitobjects/fast_path.h"
#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_samples.h"
#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "record/counters.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// One coordinate followed by ','; returns the position of that comma, or nullptr.
const char *scan_coordinate(const HitObjectLine &line, const char *p, float &out) {
  if constexpr (takes_fast_paths) {
    const char *comma = read_short_coordinate(p, line.end, line.buffer_end, out);
    if (comma != nullptr && *comma == ',')
      return comma;
  }
  const char *after = scan_float_bounded(p, line.end, out, coordinate_bound);
  return after == p || after == line.end || *after != ',' ? nullptr : after;
}

// One integer field; returns the position after it and its white space, or nullptr. 1 to 7
// bare digits followed by ',' or the line's end are read from one word: the general reader
// would find the same value and stop at the same byte.
const char *scan_integer(const HitObjectLine &line, const char *p, std::uint32_t &out) {
  if constexpr (takes_fast_paths) {
    const std::uint64_t word = load_line_word8(p, line.end, line.buffer_end);
    const unsigned digits = leading_digit_count(word);
    const char *after = p + digits;
    if (digits - 1 < 7 && (after == line.end || *after == ',')) {
      out = static_cast<std::uint32_t>(combine_digits(word, digits));
      return after;
    }
  }
  std::int64_t value;
  const char *after = scan_int_prefix(p, line.end, value);
  out = static_cast<std::uint32_t>(value);
  return after == p ? nullptr : after;
}

// The four-field hit sample that starts at p and runs to the next ',' or the line end. The most
// common one, 'd:d:d:d:' up to the line's end, is told from one word before any search.
bool read_hit_sample_field(const HitObjectLine &line, const char *p, TextSpan &out) {
  if constexpr (takes_fast_paths) {
    if (line.end - p == 8 && is_sample_shape8(load_word8(p, line.buffer_end))) {
      out = {p, 8};
      return true;
    }
  }
  out = make_field_span(p, field_end(p, line.end, line.buffer_end));
  return is_valid_hit_sample(out, HitSampleMode::four_fields);
}

// The fast path of a time: 1 to 8 bare digits ended by the line end, ':' or ','. Returns the
// position after the digits, or nullptr (declined) when the time has another form.
[[maybe_unused, gnu::always_inline]] inline const char *
read_short_time(const HitObjectLine &line, const char *p, double &out) {
  std::uint64_t word = load_line_word8(p, line.end, line.buffer_end);
  unsigned digits = leading_digit_count(word);
  if (digits == 0)
    return nullptr;
  const char *after = p + digits;
  if (after != line.end && *after != ':' && *after != ',')
    return nullptr;
  out = static_cast<double>(combine_eight_digits(word, digits));
  return after;
}

// A time (the start time, or the end time of a spinner or a hold note) from p to its first byte
// after it: the short reader first where there is one, else the general one. nullptr when there
// is no number at p.
const char *read_time(const HitObjectLine &line, const char *p, double &out) {
  if constexpr (takes_fast_paths) {
    if (const char *after = read_short_time(line, p, out))
      return after;
  }
  const char *after = scan_time(p, line.end, out);
  return after == p ? nullptr : after;
}

// The five leading fields, one reader after the other; returns the byte after the hit-sound
// field (the line's end or a ','), or nullptr when the line is rejected.
const char *scan_leading_fields(const HitObjectLine &line, HitObject &object) {
  const char *line_end = line.end;
  const char *p = scan_coordinate(line, line.start, object.x);
  if (p == nullptr || (p = scan_coordinate(line, p + 1, object.y)) == nullptr)
    return nullptr;
  p = read_time(line, p + 1, object.start_time);
  if (p == nullptr || p == line_end || *p != ',')
    return nullptr;
  p = scan_integer(line, p + 1, object.type);
  if (p == nullptr || p == line_end || *p != ',')
    return nullptr;
  p = scan_integer(line, p + 1, object.hit_sound);
  if (p == nullptr || (p != line_end && *p != ','))
    return nullptr;
  return p;
}

#if VESK_HAS_AVX2
// The decimal lane with everything it calls inlined: the fast path's reader, the coordinate
// pair's conversion.
[[gnu::flatten]] bool read_decimal_leading_fields(const HitObjectLine &line,
                                                  bool truncate_coordinates, FastFields &fields) {
  return try_decimal_hit_object(line, truncate_coordinates, fields);
}
#endif

} // namespace

bool parse_hit_object_line(const HitObjectLine &line, HitObjectSection &section,
                           bool hit_objects_full, HitObject &object) {
#if VESK_HAS_AVX2
  // Most lines that come here have coordinates with a fraction and are otherwise plain: their
  // leading fields are read from the masks, and a circle's sample with them.
  FastFields fields;
  if (read_decimal_leading_fields(line, section.record.format_version <= 127, fields)) {
    object = object_from_fast_fields(fields);
    add_to_counter(section.record.slow_path_hit_object_count, 1);
    return !hit_objects_full &&
           (fields.complete ||
            read_type_extras(line, line.start + fields.end_of_fields, section, object));
  }
#endif
  object = HitObject{};
  object.slider_index = -1;
  const char *p = scan_leading_fields(line, object);
  if (p == nullptr)
    return false;
  if (section.record.format_version <= 127) {
    object.x = truncate_toward_zero(object.x);
    object.y = truncate_toward_zero(object.y);
  }
  add_to_counter(section.record.slow_path_hit_object_count, 1);
  // A full hit_objects array rejects the line once it is counted, before a slider takes room.
  if (hit_objects_full)
    return false;
  return read_type_extras(line, p, section, object);
}

bool read_circle_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  if (pos == line.end) {
    object.hit_sample = {nullptr, 0};
    return true;
  }
  return read_hit_sample_field(line, pos + 1, object.hit_sample);
}

bool read_spinner_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  if (pos == line.end)
    return false;
  const char *p = read_time(line, pos + 1, object.end_time);
  if (p == nullptr)
    return false;
  if (p == line.end) {
    object.hit_sample = {nullptr, 0};
    return true;
  }
  return *p == ',' && read_hit_sample_field(line, p + 1, object.hit_sample);
}

bool read_hold_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  object.hit_sample = {nullptr, 0};
  if (pos == line.end || (line.end - pos == 1 && *pos == ',')) {
    object.end_time = object.start_time;
    return true;
  }
  if (*pos != ',')
    return false;
  const char *p = read_time(line, pos + 1, object.end_time);
  if (p == nullptr)
    return false;
  if (p == line.end || *p == ',')
    return true;
  return *p == ':' && read_hit_sample_field(line, p + 1, object.hit_sample);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
