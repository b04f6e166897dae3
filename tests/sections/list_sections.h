// The list-section readers of each implementation, and a record with small host arrays to run
// them on.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "vesk/engine.h"

namespace vesk::test {

// The implementation a section is read with.
using Build = const Implementation *;

// A record whose three list arrays hold `capacity` elements each, and the result of one section
// parse over a guarded copy of the text (the section's header line already consumed).
struct ListRun {
  BeatmapRecord record{};
  std::vector<BreakPeriod> breaks;
  std::vector<TimingPoint> timing_points;
  std::vector<std::uint32_t> colours;
  std::uint64_t count = 0;
  const char *returned = nullptr;

  explicit ListRun(std::size_t capacity)
      : breaks(capacity), timing_points(capacity), colours(capacity) {
    record.breaks = {breaks.data(), capacity};
    record.timing_points = {timing_points.data(), capacity};
    record.combo_colours = {colours.data(), capacity};
  }
};

enum class Section { events, timing_points, colours };

inline void run_section(ListRun &run, Section section, Build build, const GuardedBuffer &buffer,
                        std::int32_t time_offset = 0) {
  const char *begin = buffer.data(), *end = buffer.end();
  switch (section) {
  case Section::events:
    run.returned = build->read_events_section({begin, end}, {run.record, run.count, time_offset});
    break;
  case Section::timing_points:
    run.returned =
        build->read_timing_points_section({begin, end}, {run.record, run.count, time_offset});
    break;
  case Section::colours:
    run.returned = build->read_colours_section({begin, end}, {run.record, run.count});
    break;
  }
}

inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Field by field, doubles compared bit for bit (the padding of TimingPoint is not compared).
inline bool same_point(const TimingPoint &a, const TimingPoint &b) {
  return bits_of(a.time) == bits_of(b.time) && bits_of(a.beat_length) == bits_of(b.beat_length) &&
         a.meter == b.meter && a.sample_set == b.sample_set && a.sample_index == b.sample_index &&
         a.volume == b.volume && a.uninherited == b.uninherited && a.effects == b.effects;
}

// Everything the three readers may write, compared between two runs over the same buffer.
inline bool same_results(const ListRun &a, const ListRun &b) {
  const BeatmapRecord &x = a.record, &y = b.record;
  if (a.count != b.count || a.returned != b.returned ||
      x.invalid_value_count != y.invalid_value_count ||
      x.ignored_event_count != y.ignored_event_count ||
      x.background_file.data != y.background_file.data ||
      x.background_file.length != y.background_file.length ||
      x.video_file.data != y.video_file.data || x.video_file.length != y.video_file.length)
    return false;
  for (std::size_t i = 0; i < a.count; ++i) {
    if (!same_point(a.timing_points[i], b.timing_points[i]) || a.colours[i] != b.colours[i] ||
        bits_of(a.breaks[i].start_time) != bits_of(b.breaks[i].start_time) ||
        bits_of(a.breaks[i].end_time) != bits_of(b.breaks[i].end_time))
      return false;
  }
  return true;
}

} // namespace vesk::test
