// The types that every implementation shares. They appear in the internal interface
// (implementation.h) through which tests, fuzzers and benchmarks reach each implementation, and
// hold nothing that an instruction set changes: plain data, no member functions and no default
// member initializers (value-initialize them with {}), so that no implicit function is ever
// compiled with one implementation's instruction set and picked by the linker for another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/engine.h"

namespace vesk {

// A line of the input.
struct Line {
  const char *start;
  std::size_t length; // terminator excluded
  const char *next;   // start of the following line, or end
};

// A key/value line split at its first colon, both halves trimmed.
struct KeyValue {
  TextSpan key;
  TextSpan value;
};

// The body of one section: from the byte after its header line to the end of the host's buffer.
// Every section reader takes one, with its context, and returns the next header line's start,
// or end.
struct SectionInput {
  const char *begin;
  const char *end;
};

// An ApproachRate accepted by [Difficulty], applied when the parse ends.
struct PendingApproachRate {
  double value;
  bool present;
};

struct EditorContext {
  bool &velocity_presets_seen;
  BeatmapRecord &record;
  std::uint64_t &velocity_preset_count;
};

struct DifficultyContext {
  PendingApproachRate &pending_approach_rate;
  BeatmapRecord &record;
};

struct EventsContext {
  BeatmapRecord &record;
  std::uint64_t &break_count;
  std::int32_t time_offset;
};

struct TimingPointsContext {
  BeatmapRecord &record;
  std::uint64_t &timing_point_count;
  std::int32_t time_offset;
};

struct ColoursContext {
  BeatmapRecord &record;
  std::uint64_t &colour_count;
};

// Next free index of hit_objects, sliders, slider_segments and slider_points.
struct HitObjectCounts {
  std::uint64_t hit_objects;
  std::uint64_t sliders;
  std::uint64_t slider_segments;
  std::uint64_t slider_points;
};

struct HitObjectsContext {
  BeatmapRecord &record;
  HitObjectCounts &counts;
  std::int32_t time_offset;
};

// What the hit-object fast path read from a line's five leading fields, as tests see it.
struct FastHitObject {
  // A fresh record with x, y, type, hit_sound and start_time (without the time offset) set, and
  // hit_sample (and a spinner's or hold note's end_time) when complete.
  HitObject draft;
  const char *after_fields; // the byte after the hit-sound field: the line end or a ','
  bool complete;            // the record settled, no extras left to read
};

// What the point-run reader read: count points stored, and the first byte it did not take (the
// '|' of the item it left to the plain reader, or the ',' that ends the path).
struct PointRun {
  const char *next;
  std::uint64_t count;
};

// How many colon-separated integer fields of a hit sample are examined: four for the hit sample
// of circles, spinners and hold notes, two for that of sliders.
enum class HitSampleMode : unsigned { two_fields = 2, four_fields = 4 };

} // namespace vesk
