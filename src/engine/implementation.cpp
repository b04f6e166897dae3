// This implementation's entry in the list of implementations. Parameters that only one
// implementation has (the vector constants, the keyword tables) are filled in here, so that the
// interface holds shared types only.
#include "implementation.h"

#include "engine/driver.h"
#include "hitobjects/fast_path.h"
#include "hitobjects/hit_objects.h"
#include "hitobjects/hit_samples.h"
#include "hitobjects/point_reader.h"
#include "number/enum_field.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "sections/colours.h"
#include "sections/difficulty_section.h"
#include "sections/editor_section.h"
#include "sections/events.h"
#include "sections/general_section.h"
#include "sections/metadata_section.h"
#include "sections/timing_point_fast_path.h"
#include "sections/timing_points.h"
#include "text/key_value.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// The fast path's verdict on a line alone, as a draft of the record it would start.
bool read_fast_hit_object(const char *line, std::size_t length, const char *end,
                          FastHitObject &out) {
  // The constants are built on every call and handed to the cursor as part of its value.
  const HitObjectScanConstants constants = make_hit_object_scan_constants();
#if VESK_HAS_AVX2
  // The AVX2 cursor also carries the first 32 bytes loaded from line, bounded by end, and the
  // length in the form that bits_from gives.
  const HitObjectLine cursor{
      line, line + length, end, load_block32(line, end), bits_from(length), constants};
#else
  const HitObjectLine cursor{line, line + length, end, constants};
#endif
  FastFields fields;
  // A declined line returns false and leaves out unwritten.
  if (!try_fast_hit_object(cursor, fields))
    return false;
  // end_of_fields is an offset from line, turned back into a pointer here.
  out.draft = object_from_fast_fields(fields);
  out.after_fields = line + fields.end_of_fields;
  out.complete = fields.complete;
  return true;
}

PointRun read_points(const char *bar, const char *line_end, const char *end, bool truncate,
                     PathPoint *out, std::uint64_t room) {
  // The generic implementation reads no points here: it returns a PointRun of bar and 0 without
  // looking at the bytes.
  if constexpr (!takes_fast_paths)
    return {bar, 0};
  // The byte classes of the rest of the line are computed once and handed to read_point_run
  // together with truncate, out and room.
  LineMasks masks = classify_line_bytes(bar, line_end, end);
  return read_point_run(masks, bar, line_end, end, truncate, out, room);
}

// These wrappers bind each enum field to its own value table, so the table entry needs only a span
// and an output.
bool parse_countdown(TextSpan value, std::uint32_t &out) {
  return parse_enum_field(value, countdown_values, out);
}

bool parse_sample_set(TextSpan value, std::uint32_t &out) {
  return parse_enum_field(value, sample_set_values, out);
}

} // namespace

// A namespace-scope const object has internal linkage unless it is declared extern, so this
// declaration lets other translation units refer to the object.
extern const Implementation implementation;
// The initializer is positional and must follow the order of Implementation's members. Only the
// name, description and flag differ between builds; every pointer refers to this build's
// namespace.
const Implementation implementation = {
#if VESK_HAS_AVX2
    "avx2",
    "x86-64 with AVX2, BMI1, BMI2 and POPCNT",
    true,
#else
    "generic",
    "any processor",
    false,
#endif
    &parse_beatmap,
    &engine_descriptor,
    &next_line,
    &find_byte,
    &find_byte_in_line,
    &find_line_terminator,
    &skip_to_next_header,
    &trim_white_space,
    &split_key_value,
    &parse_int32_field,
    &scan_int_prefix,
    &parse_uint_field,
    &scan_double,
    &scan_double_fallback,
    &scan_float_bounded,
    &scan_double_bounded,
    &scan_double_or_nan,
    &parse_double_field,
    &parse_float_field,
    &parse_countdown,
    &parse_sample_set,
    &read_general_section,
    &read_editor_section,
    &read_metadata_section,
    &read_difficulty_section,
    &read_events_section,
    &read_timing_points_section,
    &read_colours_section,
    &parse_timing_point_line,
    &try_fast_timing_point,
    &read_hit_objects_section,
    &read_fast_hit_object,
    &read_points,
    &is_valid_hit_sample,
    &is_valid_edge_sets,
};

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
