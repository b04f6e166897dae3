// The implementations of the engine and their internal interface. The engine's sources are
// compiled once per implementation, each into its own namespace: vesk::avx2 (x86-64 only: AVX2,
// BMI1, BMI2, POPCNT) and vesk::generic (no instruction-set flag; every architecture). Each
// defines one Implementation that points at its internal entry points; tests, fuzzers and
// benchmarks reach the implementations through it alone, so that one test runs on all of them.
// Every type here is shared between the implementations (implementation_types.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {

struct Implementation {
  const char *name;        // "avx2", "generic": the engine library's suffix
  const char *description; // what the processor needs
  bool has_vector_readers; // false: every vector reader below declines everything

  // The engine.
  void (*parse_beatmap)(const char *data, std::uint64_t len, BeatmapRecord *record,
                        std::uint64_t mask);
  const EngineDescriptor *(*engine_descriptor)();

  // Lines, byte searches and key/value lines.
  Line (*next_line)(const char *pos, const char *end);
  const char *(*find_byte)(const char *p, const char *end, char c);
  const char *(*find_byte_in_line)(const char *p, const char *line_end, const char *buffer_end,
                                   char c);
  const char *(*find_line_terminator)(const char *p, const char *end);
  const char *(*skip_to_next_header)(const char *pos, const char *end);
  TextSpan (*trim_white_space)(TextSpan span);
  std::optional<KeyValue> (*split_key_value)(const char *start, std::size_t length,
                                             const char *buffer_end);

  // Numbers.
  bool (*parse_int32_field)(TextSpan value, std::int32_t &out);
  const char *(*scan_int_prefix)(const char *start, const char *end, std::int64_t &out);
  void (*parse_uint_field)(const char *start, const char *end, std::int64_t &slot);
  const char *(*scan_double)(const char *start, const char *end, double &out);
  const char *(*scan_double_fallback)(const char *start, const char *end, double &out);
  const char *(*scan_float_bounded)(const char *start, const char *end, float &out, float bound);
  const char *(*scan_double_bounded)(const char *start, const char *end, double &out, double bound);
  const char *(*scan_double_or_nan)(const char *start, const char *end, double &out);
  bool (*parse_double_field)(TextSpan value, double &out);
  bool (*parse_float_field)(TextSpan value, float &out);
  bool (*parse_countdown)(TextSpan value, std::uint32_t &out);
  bool (*parse_sample_set)(TextSpan value, std::uint32_t &out);

  // Sections.
  // Each reader takes a section's body and its context (implementation_types.h).
  const char *(*read_general_section)(SectionInput input, BeatmapRecord &record);
  const char *(*read_editor_section)(SectionInput input, const EditorContext &context);
  const char *(*read_metadata_section)(SectionInput input, BeatmapRecord &record);
  const char *(*read_difficulty_section)(SectionInput input, const DifficultyContext &context);
  const char *(*read_events_section)(SectionInput input, const EventsContext &context);
  const char *(*read_timing_points_section)(SectionInput input, const TimingPointsContext &context);
  const char *(*read_colours_section)(SectionInput input, const ColoursContext &context);
  bool (*parse_timing_point_line)(const char *line, const char *line_end,
                                  const std::uint64_t *commas, std::int32_t time_offset,
                                  TimingPoint &point);
  // The vector reader of a timing-point line (the generic implementation declines every line);
  // the line's comma and non-digit masks (no bit at or beyond length).
  bool (*try_fast_timing_point)(const char *line, std::size_t length, std::uint64_t commas,
                                std::uint64_t non_digits, std::int32_t time_offset,
                                const char *buffer_end, TimingPoint &point);

  // Hit objects.
  const char *(*read_hit_objects_section)(SectionInput input, const HitObjectsContext &context);
  bool (*try_fast_hit_object)(const char *line, std::size_t length, const char *end,
                              FastHitObject &out);
  // The point-run reader of slider paths (the generic implementation declines every item).
  PointRun (*read_point_run)(const char *bar, const char *line_end, const char *end, bool truncate,
                             PathPoint *out, std::uint64_t room);
  bool (*is_valid_hit_sample)(TextSpan span, HitSampleMode mode);
  bool (*is_valid_edge_sets)(TextSpan span, std::int32_t slides);
};

#if defined(__x86_64__)
namespace avx2 {
extern const Implementation implementation;
}
#endif
namespace generic {
extern const Implementation implementation;
}

// The implementations this build holds that this processor can run, fastest first; the generic
// one, which runs everywhere, is always last.
std::span<const Implementation *const> available_implementations();

// The reference that the others are compared with: available_implementations().back().
const Implementation &generic_implementation();

} // namespace vesk
