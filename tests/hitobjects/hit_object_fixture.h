// Runs [HitObjects] text through read_hit_objects_section of an implementation and of the
// generic one, with arrays of given capacities, and checks that the two store the same elements
// and count the same lines on each path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "support/parse_target.h"

namespace vesk::test {

// Capacities of the four hit-object arrays, the only ones a [HitObjects] read writes; by default
// room for 64 elements each, which no test's text fills unless it means to.
inline Capacities hit_object_capacities(std::uint64_t hit_objects = 64, std::uint64_t sliders = 64,
                                        std::uint64_t slider_segments = 64,
                                        std::uint64_t slider_points = 64) {
  Capacities capacities;
  capacities.hit_objects = hit_objects;
  capacities.sliders = sliders;
  capacities.slider_segments = slider_segments;
  capacities.slider_points = slider_points;
  return capacities;
}

// The host's side of one parse: the record, its four arrays and the driver's counters.
struct HitObjectHost {
  BeatmapRecord record{};
  HitObjectCounts counts{};
  std::vector<HitObject> objects;
  std::vector<SliderRecord> sliders;
  std::vector<PathSegment> segments;
  std::vector<PathPoint> points;
  const char *returned = nullptr;

  explicit HitObjectHost(std::int32_t format_version,
                         const Capacities &capacities = hit_object_capacities())
      : objects(capacities.hit_objects), sliders(capacities.sliders),
        segments(capacities.slider_segments), points(capacities.slider_points) {
    record.format_version = format_version;
    record.hit_objects = {objects.data(), objects.size()};
    record.sliders = {sliders.data(), sliders.size()};
    record.slider_segments = {segments.data(), segments.size()};
    record.slider_points = {points.data(), points.size()};
  }

  // The stored elements only.
  std::vector<HitObject> stored_objects() const {
    return {objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(counts.hit_objects)};
  }
};

inline std::int32_t time_offset_for(std::int32_t format_version) {
  return format_version < 5 ? 24 : 0;
}

inline void parse_section(const Implementation &impl, HitObjectHost &host, const GuardedBuffer &buf,
                          const char *begin = nullptr) {
  host.returned = impl.read_hit_objects_section(
      {begin ? begin : buf.data(), buf.end()},
      {host.record, host.counts, time_offset_for(host.record.format_version)});
}

template <class T> bool same_bits(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool same_span(TextSpan a, TextSpan b) {
  return a.length == b.length && (a.length == 0 || a.data == b.data);
}

inline bool same_object(const HitObject &a, const HitObject &b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y) && a.type == b.type &&
         a.hit_sound == b.hit_sound && same_bits(a.start_time, b.start_time) &&
         same_bits(a.end_time, b.end_time) && a.slider_index == b.slider_index &&
         a.new_combo == b.new_combo && a.combo_skip == b.combo_skip &&
         same_span(a.hit_sample, b.hit_sample);
}

inline bool same_slider(const SliderRecord &a, const SliderRecord &b) {
  return a.first_point == b.first_point && a.point_count == b.point_count &&
         a.first_segment == b.first_segment && a.segment_count == b.segment_count &&
         a.repeats == b.repeats && a.curve_type == b.curve_type &&
         same_bits(a.pixel_length, b.pixel_length) && same_span(a.edge_sounds, b.edge_sounds) &&
         same_span(a.edge_sets, b.edge_sets);
}

inline bool same_segment(const PathSegment &a, const PathSegment &b) {
  return a.curve_type == b.curve_type && a.has_degree == b.has_degree &&
         (!a.has_degree || a.degree == b.degree) && a.first_point == b.first_point &&
         a.point_count == b.point_count;
}

inline bool same_point(const PathPoint &a, const PathPoint &b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y);
}

// Everything, the split between the two path counters included.
inline void expect_same_result(const HitObjectHost &a, const HitObjectHost &b) {
  ASSERT_EQ(a.counts.hit_objects, b.counts.hit_objects);
  ASSERT_EQ(a.counts.sliders, b.counts.sliders);
  ASSERT_EQ(a.counts.slider_segments, b.counts.slider_segments);
  ASSERT_EQ(a.counts.slider_points, b.counts.slider_points);
  EXPECT_EQ(a.returned, b.returned);
  EXPECT_EQ(a.record.invalid_value_count, b.record.invalid_value_count);
  EXPECT_EQ(a.record.fast_path_hit_object_count, b.record.fast_path_hit_object_count);
  EXPECT_EQ(a.record.slow_path_hit_object_count, b.record.slow_path_hit_object_count);
  for (std::uint64_t i = 0; i < a.counts.hit_objects; ++i)
    EXPECT_TRUE(same_object(a.objects[i], b.objects[i])) << "hit object " << i;
  for (std::uint64_t i = 0; i < a.counts.sliders; ++i)
    EXPECT_TRUE(same_slider(a.sliders[i], b.sliders[i])) << "slider " << i;
  for (std::uint64_t i = 0; i < a.counts.slider_segments; ++i)
    EXPECT_TRUE(same_segment(a.segments[i], b.segments[i])) << "segment " << i;
  for (std::uint64_t i = 0; i < a.counts.slider_points; ++i)
    EXPECT_TRUE(same_point(a.points[i], b.points[i])) << "point " << i;
}

// One parse of the whole buffer by an implementation and by the generic one; the tested
// implementation's host (primary) is the one to check.
struct SectionRun {
  GuardedBuffer buf;
  HitObjectHost primary;
  HitObjectHost reference;

  SectionRun(const Implementation &impl, const std::string &text, std::int32_t format_version = 14,
             const Capacities &capacities = hit_object_capacities())
      : buf(text), primary(format_version, capacities), reference(format_version, capacities) {
    parse_section(impl, primary, buf);
    parse_section(generic_implementation(), reference, buf);
    expect_same_result(primary, reference);
  }

  const HitObject &object(std::size_t i) const { return primary.objects[i]; }
  const SliderRecord &slider(std::size_t i) const { return primary.sliders[i]; }
  std::uint64_t object_count() const { return primary.counts.hit_objects; }
  std::int32_t rejected() const { return primary.record.invalid_value_count; }
  std::int32_t read_lines() const {
    return primary.record.fast_path_hit_object_count + primary.record.slow_path_hit_object_count;
  }
};

inline std::string span_text(TextSpan span) {
  return span.length == 0 ? std::string() : std::string(span.data, span.length);
}

} // namespace vesk::test
