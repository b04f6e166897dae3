#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hitobjects/hit_object_fixture.h"

namespace {

using vesk::test::Capacities;
using vesk::test::hit_object_capacities;
using vesk::test::SectionRun;
using vesk::test::span_text;

class SliderPath : public vesk::test::EveryImplementation {};

const std::string slider_head = "100,100,1000,2,0,";

struct Point {
  float x, y;
};

struct Segment {
  char letter;
  std::int64_t degree; // -1: none
  std::uint32_t first_point, point_count;
};

std::vector<Point> points_of(const SectionRun &run, const SliderRecord &slider) {
  std::vector<Point> points;
  for (std::uint32_t i = 0; i < slider.point_count; ++i) {
    const PathPoint &p = run.primary.points[slider.first_point + i];
    points.push_back({p.x, p.y});
  }
  return points;
}

void expect_points(const std::vector<Point> &actual, const std::vector<Point> &expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << "point " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << "point " << i;
  }
}

TEST_P(SliderPath, TypicalSlider) {
  SectionRun run(impl(), slider_head + "B|200:200|300:100,1,140", 14);
  ASSERT_EQ(run.object_count(), 1u);
  ASSERT_EQ(run.primary.counts.sliders, 1u);
  const HitObject &o = run.object(0);
  EXPECT_EQ(o.slider_index, 0);
  EXPECT_EQ(o.end_time, 0.0);
  EXPECT_EQ(o.start_time, 1000.0);
  EXPECT_TRUE(o.new_combo);
  EXPECT_EQ(o.hit_sample.length, 0u);
  const SliderRecord &s = run.slider(0);
  EXPECT_EQ(s.first_point, 0u);
  EXPECT_EQ(s.point_count, 2u);
  EXPECT_EQ(s.first_segment, 0u);
  EXPECT_EQ(s.segment_count, 0u);
  EXPECT_EQ(s.repeats, 1);
  EXPECT_EQ(s.curve_type, 'B');
  EXPECT_EQ(s.pixel_length, 140.0);
  EXPECT_EQ(s.edge_sounds.length + s.edge_sets.length, 0u);
  expect_points(points_of(run, s), {{200, 200}, {300, 100}});
}

TEST_P(SliderPath, FieldsAfterTheHead) {
  struct Case {
    std::string fields;
    std::int32_t version;
    bool accepted;
    std::int32_t repeats = 1;
    double length = 0;
    std::vector<Point> points = {};
    const char *edge_sounds = "", *edge_sets = "", *hit_sample = "";
  } cases[] = {
      {"L|1:1,2,100.5", 14, true, 2, 100.5, {{1, 1}}},
      {"P|1:1|2:2,0,-5", 14, true, 1, 0.0, {{1, 1}, {2, 2}}},
      {"P|1:1,1,-0", 14, true, 1, 0.0, {{1, 1}}},
      {"B|1:1,1", 14, true, 1, 0.0, {{1, 1}}},
      {"C|1:1,9000,1", 14, true, 9000, 1, {{1, 1}}},
      {"C|1:1,9001,1", 14, false},
      {"C|1:1,-3,1", 14, true, 1, 1, {{1, 1}}},
      {"C|1:1, 12 , 7 ", 14, true, 12, 7, {{1, 1}}},
      {"C|1:1,+5,1", 14, true, 5, 1, {{1, 1}}},
      {"C|1:1,0000005,1", 14, true, 5, 1, {{1, 1}}},
      {"C|1:1,00000005,1", 14, true, 5, 1, {{1, 1}}},
      {"C|1:1,1234567,1", 14, false},
      // slides of 1 to 4 digits read with the bytes before them, and just beyond
      {"C|1:1,9999,1", 14, false},
      {"C|1:1,0009,1", 14, true, 9, 1, {{1, 1}}},
      {"C|1:1,00009,1", 14, true, 9, 1, {{1, 1}}},
      {"B3,12,1", 14, true, 12, 1},
      {"B3,2", 14, true, 2, 0},
      {"C|1:1,-2147483647,1", 14, true, 1, 1, {{1, 1}}},
      {"C|1:1,-2147483648,1", 14, false},
      {"C|1:1,5x,1", 14, false},
      {"C|1:1,5.0,1", 14, false},
      {"B|1:1", 14, false},
      {"B|1:1,", 14, false},
      {"B|1:1,,1", 14, false},
      {"B|1:1|,1,100", 14, false},
      {"B|1:2:3,1,100", 14, false},
      {"B|1:1|2:2x,1,100", 14, false},
      {"X|1:1,1,100", 14, false},
      {"b|1:1,1,100", 14, false},
      {"", 14, false},
      {"B", 14, false},
      {"B,1,100", 14, true, 1, 100},
      {"B|1.5:2.5,1,100", 14, true, 1, 100, {{1, 2}}},
      {"B|1.5:2.5,1,100", 128, true, 1, 100, {{1.5f, 2.5f}}},
      {"B|-1.5:-0.5,1,100", 14, true, 1, 100, {{-1, 0}}},
      {"B|-10:20,1,100", 14, true, 1, 100, {{-10, 20}}},
      {"B|12345:1,1,100", 14, true, 1, 100, {{12345, 1}}},
      {"B|131072:-131072,1,100", 14, true, 1, 100, {{131072, -131072}}},
      {"B|131073:1,1,100", 14, false},
      {"B|1:131073,1,100", 14, false},
      {"B|:1,1,100", 14, false},
      {"B|1:,1,100", 14, false},
      {"B|1,1,100", 14, false},
      {"B| 100 : 200 | 300 : 400 ,1,100", 14, true, 1, 100, {{100, 200}, {300, 400}}},
      {"B|100:200|300:400,1,100", 14, true, 1, 100, {{100, 200}, {300, 400}}},
      {"B|1:2|3:4|5:6|7:8|9:10,1,100", 14, true, 1, 100, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}},
      {"B|1234:5678|9999:0|0:1,1,1", 14, true, 1, 1, {{1234, 5678}, {9999, 0}, {0, 1}}},
      {"B|12345678:1,1,1", 14, false},
      {"B |1:1,1,1", 14, false},
      {"B1|1:1,1,1", 14, true, 1, 1, {{1, 1}}},
      {"B0|1:1,1,1", 14, false},
      {"B2147483648|1:1,1,1", 14, false},
      {"B2147483647 |1:1,1,1", 14, true, 1, 1, {{1, 1}}},
      {"B3,1,1", 14, true, 1, 1},
      {"B3", 14, false},
      {"B-3|1:1,1,1", 14, false},
      {"L2|1:1,1,1", 14, false},
      // length
      {"L|1:1,1,131072", 14, true, 1, 131072, {{1, 1}}},
      {"L|1:1,1,131072.0000001", 14, false},
      {"L|1:1,1,131073", 14, false},
      {"L|1:1,1,00000100", 14, true, 1, 100, {{1, 1}}},
      {"L|1:1,1,000131072", 14, true, 1, 131072, {{1, 1}}},
      {"L|1:1,1,99999999", 14, false},
      {"L|1:1,1,0", 14, true, 1, 0, {{1, 1}}},
      {"L|1:1,1,-131072", 14, true, 1, 0, {{1, 1}}},
      {"L|1:1,1,1e2", 14, true, 1, 100, {{1, 1}}},
      {"L|1:1,1,12.", 14, true, 1, 12, {{1, 1}}},
      {"L|1:1,1,.25", 14, true, 1, 0.25, {{1, 1}}},
      {"L|1:1,1,0.1", 14, true, 1, 0.1, {{1, 1}}},
      {"L|1:1,1,12345.6789012345678", 14, true, 1, 12345.6789012345678, {{1, 1}}},
      {"L|1:1,1,1.0000000000001", 14, true, 1, 1.0000000000001, {{1, 1}}},
      {"L|1:1,1,1.00000000000001", 14, true, 1, 1.00000000000001, {{1, 1}}},
      {"L|1:1,1,99999999.5", 14, false},
      // bare digits: up to 4 read with the bytes before them, up to 8 from one word
      {"B3,1,5", 14, true, 1, 5},
      {"L|1:1,1,9999", 14, true, 1, 9999, {{1, 1}}},
      {"L|1:1,1,0000", 14, true, 1, 0, {{1, 1}}},
      {"L|1:1,1,0012", 14, true, 1, 12, {{1, 1}}},
      {"L|1:1,1,12345", 14, true, 1, 12345, {{1, 1}}},
      // bare digits up to 16 bytes converted as the decimals with a point are, and just beyond
      {"L|1:1,1,000000100", 14, true, 1, 100, {{1, 1}}},
      {"L|1:1,1,0000000000131072", 14, true, 1, 131072, {{1, 1}}},
      {"L|1:1,1,00000000000131072", 14, true, 1, 131072, {{1, 1}}},
      {"L|1:1,1,0000000000131073", 14, false},
      {"L|1:1,1,9999999999999999", 14, false},
      {"L|1:1,1,5|", 14, false},
      {"L|1:1,1,5:", 14, false},
      // one '.' in up to 16 bytes, converted in one register, and just beyond
      {"L|1:1,1,131071.999999999", 14, true, 1, 131071.999999999, {{1, 1}}},
      {"L|1:1,1,131072.000000000", 14, true, 1, 131072, {{1, 1}}},
      {"L|1:1,1,131072.000000001", 14, false},
      {"L|1:1,1,0.00000000000001", 14, true, 1, 0.00000000000001, {{1, 1}}},
      {"L|1:1,1,.000000000000001", 14, true, 1, 0.000000000000001, {{1, 1}}},
      {"L|1:1,1,000000000000012.", 14, true, 1, 12, {{1, 1}}},
      {"L|1:1,1,123456789012345.", 14, false},
      {"L|1:1,1,57.15202414587912", 14, true, 1, 57.15202414587912, {{1, 1}}},
      {"L|1:1,1,57.1520241458791,0|0,0:0,0:0:0:0:",
       14,
       true,
       1,
       57.1520241458791,
       {{1, 1}},
       "0|0",
       "0:0",
       "0:0:0:0:"},
      {"L|1:1,1,-0.5", 14, true, 1, 0, {{1, 1}}},
      {"L|1:1,1,1.5.5", 14, false},
      {"L|1:1,1,.", 14, false},
      {"L|1:1,1,1.5x", 14, false},
      {"L|1:1,1, 7 ", 14, true, 1, 7, {{1, 1}}},
      {"L|1:1,1,7x", 14, false},
      {"L|1:1,1,", 14, false},
      {"L|1:1,1,nan", 14, false},
      {"L|1:1,1,inf", 14, false},
      {"L|1:1,1,1e", 14, false},
      // sample fields
      {"L|1:1,1,100,2|0,0:0|0:0,0:0:0:0:",
       14,
       true,
       1,
       100,
       {{1, 1}},
       "2|0",
       "0:0|0:0",
       "0:0:0:0:"},
      {"L|1:1,1,100,,,", 14, true, 1, 100, {{1, 1}}},
      {"L|1:1,1,100,", 14, true, 1, 100, {{1, 1}}},
      {"L|1:1,1,100,x,0:0,0:0:0:0:,extra", 14, true, 1, 100, {{1, 1}}, "x", "0:0", "0:0:0:0:"},
      {"L|1:1,1,100,2|x|,1:2|3:4|x,1:2:x",
       14,
       true,
       1,
       100,
       {{1, 1}},
       "2|x|",
       "1:2|3:4|x",
       "1:2:x"},
      {"L|1:1,2,100,,1:2|3:4|x", 14, false},
      {"L|1:1,1,100,a,b:c,0:0", 14, false},
      {"L|1:1,1,100,a,0:0,0", 14, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("'" + c.fields + "' version " + std::to_string(c.version));
    SectionRun run(impl(), slider_head + c.fields, c.version);
    ASSERT_EQ(run.object_count(), c.accepted ? 1u : 0u);
    EXPECT_EQ(run.rejected(), c.accepted ? 0 : 1);
    if (!c.accepted) {
      EXPECT_EQ(run.primary.counts.slider_points, 0u);
      EXPECT_EQ(run.primary.counts.sliders, 0u);
      continue;
    }
    const SliderRecord &s = run.slider(0);
    EXPECT_EQ(s.curve_type, static_cast<std::uint8_t>(c.fields[0]));
    EXPECT_EQ(s.repeats, c.repeats);
    EXPECT_EQ(s.pixel_length, c.length);
    EXPECT_FALSE(std::signbit(s.pixel_length));
    EXPECT_EQ(s.segment_count, 0u);
    EXPECT_EQ(span_text(s.edge_sounds), c.edge_sounds);
    EXPECT_EQ(span_text(s.edge_sets), c.edge_sets);
    EXPECT_EQ(span_text(run.object(0).hit_sample), c.hit_sample);
    expect_points(points_of(run, s), c.points);
  }
}

TEST_P(SliderPath, SegmentsFromVersion128) {
  struct Case {
    const char *path;
    std::int32_t version;
    bool accepted;
    std::size_t point_count = 0;
    std::vector<Segment> segments = {};
  } cases[] = {
      {"B|0:0|1:1|L|2:2|3:3", 128, true, 4, {{'B', -1, 0, 3}, {'L', -1, 2, 2}}},
      {"B3|0:0|1:1", 128, true, 2, {{'B', 3, 0, 2}}},
      {"B3", 128, true, 0, {{'B', 3, 0, 0}}},
      {"B|0:0|1:1", 128, true, 2, {}},
      {"B3|0:0|1:1", 127, true, 2, {}},
      {"B|0:0|B4|1:1", 128, true, 2, {{'B', -1, 0, 2}, {'B', 4, 1, 1}}},
      {"B|0:0|B 4|1:1", 128, false},
      {"B|0:0|B4 |1:1", 128, true, 2, {{'B', -1, 0, 2}, {'B', 4, 1, 1}}},
      {"P|0:0|C|1:1|P|2:2|3:3", 128, true, 4, {{'P', -1, 0, 2}, {'C', -1, 1, 2}, {'P', -1, 2, 2}}},
      {"L|C|1:1", 128, true, 1, {{'L', -1, 0, 1}, {'C', -1, 0, 1}}},
      {"B|0:0|L,", 128, false},
      {"B|0:0|L", 128, false},
      {"B|0:0|L|", 128, false},
      {"B|0:0|L|L|1:1", 128, false},
      {"B0|0:0", 128, false},
      {"B|0:0|B0|1:1", 128, false},
      {"B|0:0|B2147483648|1:1", 128, false},
      {"B|0:0|L3|1:1", 128, false},
      {"B|0:0|l|1:1", 128, false},
      {"B|0:0|L|1:1", 14, false},
      {"B|0:0|L|1:1", 127, false},
      {"B|0:0|L|1.5:2.5", 128, true, 2, {{'B', -1, 0, 2}, {'L', -1, 1, 1}}},
      // Fractional paths with curve changes, which the masks' reader of decimal items takes
      // (degrees of up to 8 digits) or leaves to the general reader.
      {"B|0.5:0|1:1.25|L|2.5:2|3:3", 128, true, 4, {{'B', -1, 0, 3}, {'L', -1, 2, 2}}},
      {"B|0.5:0|B12345678|1.5:1", 128, true, 2, {{'B', -1, 0, 2}, {'B', 12345678, 1, 1}}},
      {"B|0.5:0|B123456789|1.5:1", 128, true, 2, {{'B', -1, 0, 2}, {'B', 123456789, 1, 1}}},
      {"P|0.5:0|C|1.5:1|P|2:2.5|3:3",
       128,
       true,
       4,
       {{'P', -1, 0, 2}, {'C', -1, 1, 2}, {'P', -1, 2, 2}}},
      {"L|C|1.5:1", 128, true, 1, {{'L', -1, 0, 1}, {'C', -1, 0, 1}}},
      {"B|0.5:0|B0|1:1", 128, false},
      {"B|0.5:0|L|L|1:1", 128, false},
      {"B|0.5:0|L|-1.5:1", 128, true, 2, {{'B', -1, 0, 2}, {'L', -1, 1, 1}}},
      {"B|0.5:0|L|1.5:1", 127, false},
      // An opening degree before fractional items: the first segment is written whether or not
      // the path changes its curve.
      {"B3|0.5:0|1:1.25", 128, true, 2, {{'B', 3, 0, 2}}},
      {"B05|0.5:0", 128, true, 1, {{'B', 5, 0, 1}}},
      {"B12345678|0.5:0", 128, true, 1, {{'B', 12345678, 0, 1}}},
      {"B123456789|0.5:0", 128, true, 1, {{'B', 123456789, 0, 1}}},
      {"B3|0.5:0|L|1:1.5|2:2", 128, true, 3, {{'B', 3, 0, 2}, {'L', -1, 1, 2}}},
      {"B3|L|0.5:0", 128, true, 1, {{'B', 3, 0, 1}, {'L', -1, 0, 1}}},
      {"B3 |0.5:0", 128, true, 1, {{'B', 3, 0, 1}}},
      {"B3|0.5:0", 127, true, 1, {}},
      {"B0|0.5:0", 128, false},
      {"B00|0.5:0", 128, false},
      {"B3||0.5:0", 128, false},
      {"B3:0.5:0", 128, false},
      {"B3|0.5:0|L|L|1:1", 128, false},
      {"L3|0.5:0", 128, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("'") + c.path + "' version " + std::to_string(c.version));
    SectionRun run(impl(), slider_head + c.path + ",1,100", c.version);
    ASSERT_EQ(run.object_count(), c.accepted ? 1u : 0u);
    if (!c.accepted) {
      EXPECT_EQ(run.primary.counts.slider_points, 0u);
      EXPECT_EQ(run.primary.counts.slider_segments, 0u);
      continue;
    }
    const SliderRecord &s = run.slider(0);
    EXPECT_EQ(s.curve_type, static_cast<std::uint8_t>(c.path[0]));
    EXPECT_EQ(s.point_count, c.point_count);
    EXPECT_EQ(s.first_segment, 0u);
    ASSERT_EQ(s.segment_count, c.segments.size());
    ASSERT_EQ(run.primary.counts.slider_segments, c.segments.size());
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
      const PathSegment &g = run.primary.segments[i];
      const Segment &e = c.segments[i];
      EXPECT_EQ(g.curve_type, static_cast<std::uint8_t>(e.letter)) << i;
      EXPECT_EQ(g.has_degree, e.degree >= 0) << i;
      if (e.degree >= 0) {
        EXPECT_EQ(g.degree, static_cast<std::uint32_t>(e.degree)) << i;
      }
      EXPECT_EQ(g.first_point, e.first_point) << i;
      EXPECT_EQ(g.point_count, e.point_count) << i;
    }
  }
  SectionRun points(impl(), slider_head + "B|0:0|L|1.5:2.5,1,100", 128);
  expect_points(points_of(points, points.slider(0)), {{0, 0}, {1.5f, 2.5f}});
}

// A refused slider gives back every point and segment it wrote: the next slider starts where
// the one before the refused slider ended.
TEST_P(SliderPath, RefusalGivesCountersBack) {
  const char *refused[] = {
      "B|1:1|2:2|L|3:3|4:4|C|5:5,1,100,0,0:0,x", // refused by its hit sample
      "B|1:1|2:2|L|3:3|4:4,9001,100",            // by its slides
      "B|1:1|2:2|L|3:3|4:4|",                    // by its path
      "B2|1:1|2:2|L|3:3|4:4,1,200000",           // by its length
      "B|1:1|2:2|L|3:3|4:4,1,100,,x",            // by its edge sets
      // Plain paths, whose points are stored before the sample fields refuse them.
      "B|1:1|2:2|3:3,1,100,0,0:0,x", // by its hit sample
      "P|1:1|2:2,2,100,0|0|0,0:0|x", // by its edge sets
      // Fractional paths, whose points are stored before the tail refuses them.
      "B|1.5:1|2:2.5|3:3,1,100,0,0:0,x",      // by its hit sample
      "L|1:1|2.25:2,9001,100",                // by its slides
      "P|1:1|2:2|3.5:3.5,2,1e9",              // by its length
      "B|1.5:1|L|2:2.5|B3|4:4,1,100,0,0:0,x", // with curve changes, by its hit sample
  };
  for (const char *line : refused) {
    SCOPED_TRACE(line);
    SectionRun run(impl(),
                   slider_head + "B2|7:7|8:8,1,1\n" + slider_head + line + "\n" + slider_head +
                       "L|9:9|L|10:10,1,1\n",
                   128);
    ASSERT_EQ(run.object_count(), 2u);
    EXPECT_EQ(run.rejected(), 1);
    EXPECT_EQ(run.primary.counts.sliders, 2u);
    EXPECT_EQ(run.primary.counts.slider_points, 4u);
    EXPECT_EQ(run.primary.counts.slider_segments, 3u);
    const SliderRecord &second = run.slider(1);
    EXPECT_EQ(run.object(1).slider_index, 1);
    EXPECT_EQ(second.first_point, 2u);
    EXPECT_EQ(second.first_segment, 1u);
    EXPECT_EQ(second.segment_count, 2u);
    expect_points(points_of(run, second), {{9, 9}, {10, 10}});
    EXPECT_EQ(run.primary.segments[1].first_point, 0u);
    EXPECT_EQ(run.primary.segments[2].first_point, 1u);
  }
}

TEST_P(SliderPath, FullArraysRejectTheLine) {
  struct Case {
    Capacities capacities;
    std::size_t stored_sliders;
    std::uint64_t points, segments;
  };
  const std::string text = slider_head + "B|1:1|L|2:2,1,1\n" + slider_head + "B|3:3|L|4:4,1,1\n" +
                           slider_head + "B|5:5|6:6|7:7,1,1\n";
  Case cases[] = {
      {hit_object_capacities(64, 64, 64, 64), 3, 7, 4},
      {hit_object_capacities(64, 1, 64, 64), 1, 2, 2},
      // the second slider's first segment fits, its second does not
      {hit_object_capacities(64, 64, 3, 64), 2, 5, 2},
      {hit_object_capacities(64, 64, 2, 64), 2, 5, 2},
      // the third slider's third point does not fit
      {hit_object_capacities(64, 64, 64, 5), 2, 4, 4},
      {hit_object_capacities(64, 64, 64, 3), 1, 2, 2},
      {hit_object_capacities(64, 64, 64, 0), 0, 0, 0},
      {hit_object_capacities(2, 64, 64, 64), 2, 4, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.capacities.hit_objects << " " << c.capacities.sliders << " "
                 << c.capacities.slider_segments << " " << c.capacities.slider_points);
    SectionRun run(impl(), text, 128, c.capacities);
    EXPECT_EQ(run.primary.counts.sliders, c.stored_sliders);
    EXPECT_EQ(run.object_count(), c.stored_sliders);
    EXPECT_EQ(run.rejected(), static_cast<std::int32_t>(3 - c.stored_sliders));
    EXPECT_EQ(run.primary.counts.slider_points, c.points);
    EXPECT_EQ(run.primary.counts.slider_segments, c.segments);
  }
}

// Sliders with thousands of points in every written form agree between the builds (the
// primary build reads plain points with its vector reader) and with the values written.
TEST_P(SliderPath, ThousandsOfPoints) {
  std::mt19937 random(1234);
  for (std::int32_t version : {14, 128}) {
    std::string line = slider_head + "B";
    std::vector<Point> expected;
    // Appended piece by piece: GCC 12 at -O3 misreads `"|" + std::string` as an overlapping copy.
    auto write_point = [&line](const char *before, int x, const char *between, int y,
                               const char *after = "") {
      line += before;
      line += std::to_string(x);
      line += between;
      line += std::to_string(y);
      line += after;
    };
    for (int i = 0; i < 5000; ++i) {
      int x = static_cast<int>(random() % 20000), y = static_cast<int>(random() % 10);
      bool fraction = false;
      switch (random() % 6) {
      case 0:
        write_point("|", x, ":", y);
        break;
      case 1:
        write_point("| ", x, " : ", y, " ");
        break;
      case 2:
        write_point("|-", x, ":+", y);
        x = -x;
        break;
      case 3:
        write_point("|", x, ".75:", y, ".25");
        fraction = version >= 128;
        break;
      case 4:
        write_point("|00", x % 100, ":", y);
        x %= 100;
        break;
      default:
        write_point("|", x % 10, ":", y);
        x %= 10;
        break;
      }
      expected.push_back({static_cast<float>(x) + (fraction ? 0.75f : 0.0f),
                          static_cast<float>(y) + (fraction ? 0.25f : 0.0f)});
    }
    line += ",3,1234.5\n";
    SectionRun run(impl(), line + line, version, hit_object_capacities(64, 64, 64, 10000));
    ASSERT_EQ(run.object_count(), 2u);
    EXPECT_EQ(run.slider(1).first_point, 5000u);
    expect_points(points_of(run, run.slider(1)), expected);
  }
}

// The point that a curve change shares is read by the plain point reader: its short reader
// takes two [-] 1 to 7 digits [. 1 to 7 digits] numbers around the ':' before a '|' or ',' and
// leaves every other form to the full scanner; both give the same value and verdict.
TEST_P(SliderPath, PointsAfterACurveChange) {
  struct Case {
    const char *point;
    bool accepted;
    Point value = {0, 0};
  } cases[] = {
      {"1:2", true, {1, 2}},
      {"-1.5:2.25", true, {-1.5f, 2.25f}},
      {"1234567.1234567:-7654321.5", false},
      {"131072:-131072", true, {131072, -131072}},
      {"131072.007:1", true, {131072, 1}},
      {"131072.0078125:0", true, {131072, 0}},
      {"131072.008:1", false},
      {"1:131073", false},
      {"0000001.5000000:00000002", true, {1.5f, 2}},
      {"12345678:1", false},
      {"202.41:264.4384", true, {202.41f, 264.4384f}},
      {"1.5 :2", true, {1.5f, 2}},
      {"1.5: 2 ", true, {1.5f, 2}},
      {"+1:2", true, {1, 2}},
      {"1e2:3", true, {100, 3}},
      {".5:5.", true, {0.5f, 5}},
      {"-0:-0.5", true, {0, -0.5f}},
      {"--1:2", false},
      {"1:2x", false},
      {"1:", false},
      {":1", false},
      {"1;2", false},
      {"1.2.3:4", false},
  };
  for (const Case &c : cases) {
    for (const char *after : {",1,100", "|9:9,1,100"}) {
      const std::string line = slider_head + "B|0:0|L|" + c.point + after;
      SCOPED_TRACE(line);
      SectionRun run(impl(), line, 128);
      ASSERT_EQ(run.object_count(), c.accepted ? 1u : 0u);
      if (!c.accepted)
        continue;
      const std::vector<Point> points = points_of(run, run.slider(0));
      EXPECT_EQ(points[1].x, c.value.x);
      EXPECT_EQ(points[1].y, c.value.y);
    }
  }
}

// The same tails after paths of every length from 5 to 75 bytes, so that each tail starts and
// ends at every offset of the path's 64-byte window (inside it, across its end, beyond it),
// each line once ended by the buffer itself and once followed by another line. Every
// implementation stores what the generic one stores.
TEST_P(SliderPath, TailsAtEveryWindowOffset) {
  const char *tails[] = {"1,57.1520241458791,0|2,0:0|0:0,0:0:0:0:",
                         "2,0.00000000000001,0|0|2,0:0|1:2|0:0,1:2:0:70:",
                         "3,20,0|0|0|0,0:0|1:2|0:0|0:0,1:2:",
                         "2,100",
                         "1",
                         "7654,-57.5,,,",
                         "1,57.5,x,0:0,1:2:x,extra",
                         "9001,1",
                         "1,131072.5",
                         "12345678,1",
                         "1,12.5x,0,0:0",
                         "1,,0,0:0"};
  for (std::int32_t version : {14, 128}) {
    std::string all_lines;
    for (int bars = 0; bars < 18; ++bars) {
      for (int digits = 1; digits <= 4; ++digits) {
        std::string path = "L";
        for (int i = 0; i < bars; ++i)
          path += "|1:1";
        path += "|1:" + std::string(static_cast<std::size_t>(digits), '7');
        for (const char *tail : tails) {
          const std::string line = slider_head + path + "," + tail;
          SCOPED_TRACE(line);
          SectionRun ended_by_buffer(impl(), line, version);
          all_lines += line + "\r\n";
        }
      }
    }
    SectionRun run(impl(), all_lines, version, hit_object_capacities(1000, 1000, 64, 20000));
    EXPECT_EQ(run.object_count(), 72u * 7); // the first seven tails are accepted
  }
}

// Tails that run more than a window past the path's ',' (a file name after the usual sample
// fields, or other fields after them), after plain paths of 0 to 12 items, so that the ',' and
// the window's end fall at many offsets; with slides 1 to 9 and with forms the masks do not
// take; each line once ending the buffer and once followed by another. Every implementation
// stores and refuses what the generic one does.
TEST_P(SliderPath, LongTailsAfterPlainPaths) {
  const std::string name(70, 'w');
  std::vector<std::string> tails;
  for (int slides : {1, 2, 4, 9}) {
    std::string sounds = "0", sets = "0:0";
    for (int i = 0; i < slides; ++i) {
      sounds += "|2";
      sets += "|1:2";
    }
    const std::string head = std::to_string(slides) + ",57.25," + sounds + "," + sets + ",";
    for (const std::string &hit_sample :
         {"0:0:0:0:" + name, "1:2:0:70:" + name + ".wav", "0:0:0:0:" + name + ",extra",
          "0:0:0:0:x," + name, "0:0:0:0:" + name + "," + name, "1:2" + name, "1:" + name,
          "x:0:0:0:" + name})
      tails.push_back(head + hit_sample);
    tails.push_back(std::to_string(slides) + ",57.25," + sounds + ",0:0|x:0," + name);
    tails.push_back(std::to_string(slides) + ",57.25," + sounds + ",," + name);
  }
  for (const std::string &tail :
       {"12345,1,0,0:0,0:0:0:0:" + name, "1,1e3,0|0,0:0|0:0,0:0:0:0:" + name, "1," + name,
        "1,57.25," + name, "1,57.25,0|0," + name, "9001,1,0|0,0:0|0:0,0:0:0:0:" + name})
    tails.push_back(tail);
  for (std::int32_t version : {14, 128}) {
    for (int items = 0; items <= 12; ++items) {
      std::string path = "L";
      for (int i = 0; i < items; ++i) {
        path += '|';
        path += std::to_string(i * 37 % 1000);
        path += ':';
        path += std::to_string(i * 11 % 100);
      }
      std::string lines;
      for (const std::string &tail : tails) {
        // Appended piece by piece, as above, for GCC 12.
        std::string line = slider_head;
        line += path;
        line += ',';
        line += tail;
        SCOPED_TRACE(line);
        SectionRun ended_by_buffer(impl(), line, version);
        lines += line;
        lines += "\r\n";
      }
      SectionRun run(impl(), lines, version, hit_object_capacities(200, 200, 200, 2000));
    }
  }
}

// The sample fields that editors write (k + 1 edge sounds, k + 1 edge-set items, a hit sample)
// for slides of 0 to 10, as written and with each byte in turn replaced by a digit, a letter or
// another separator, or with the line ended at each byte; after paths that put them at several
// offsets of the window. Every implementation stores and refuses what the generic one does.
TEST_P(SliderPath, UsualSampleFieldsAndTheirNeighbours) {
  const char *replacements = "5x:|,.";
  for (int slides : {0, 1, 2, 3, 4, 8, 9, 10}) {
    std::string sounds = "2", sets = "1:2";
    for (int i = 0; i < slides; ++i) {
      sounds += i % 2 == 0 ? "|0" : "|8";
      sets += i % 2 == 0 ? "|0:0" : "|3:1";
    }
    for (const char *hit_sample : {"0:0:0:0:", "1:2:0:70:", "0:0:0:0:hit.wav", "1:2:", "1:2"}) {
      const std::string samples = sounds + "," + sets + "," + hit_sample;
      std::vector<std::string> variants = {samples, samples + ",extra", sounds + ",1:2|" + sets};
      for (std::size_t i = 0; i < samples.size(); ++i) {
        variants.push_back(samples.substr(0, i));
        for (const char *r = replacements; *r != 0; ++r) {
          std::string changed = samples;
          changed[i] = *r;
          variants.push_back(changed);
        }
      }
      for (const char *path : {"L|1:1", "B|100:200|300:400", "B|100:200|300:400|500:600|70:80"}) {
        const std::string head = slider_head + path + "," + std::to_string(slides) + ",57.5,";
        std::string all_lines;
        for (const std::string &variant : variants) {
          SCOPED_TRACE(head + variant);
          SectionRun alone(impl(), head + variant);
          all_lines += head + variant + "\n";
        }
        SectionRun run(impl(), all_lines, 14, hit_object_capacities(2000, 2000, 64, 8000));
        // The unchanged fields are accepted with every span as written.
        SectionRun usual(impl(), head + samples);
        ASSERT_EQ(usual.object_count(), 1u);
        EXPECT_EQ(span_text(usual.slider(0).edge_sounds), sounds);
        EXPECT_EQ(span_text(usual.slider(0).edge_sets), sets);
        EXPECT_EQ(span_text(usual.object(0).hit_sample), hit_sample);
      }
    }
  }
}

// Paths of plain items long enough to cross one to four 64-byte windows (their lengths moving
// each window's end through every byte of an item), alone or with one item that is not plain
// somewhere along them, with room for every point, for all but one, for one more, or for a
// window's worth more (where the usual path takes them, its groups of four written whole into
// the room). Every implementation stores and refuses what the generic one does.
TEST_P(SliderPath, PlainPathsAcrossWindows) {
  std::mt19937 random(2024);
  auto number = [&random]() {
    static const int limits[] = {10, 100, 1000, 10000};
    return std::to_string(random() % static_cast<unsigned>(limits[random() % 4]));
  };
  for (std::int32_t version : {14, 128}) {
    std::string all_lines;
    std::uint64_t points = 0;
    for (int items = 1; items <= 48; ++items) {
      for (int other = -1; other < items; other += items / 3 + 1) {
        std::string path = "B";
        for (int i = 0; i < items; ++i) {
          // Appended piece by piece, as above, for GCC 12.
          path += i == other ? "|1.5" : "|";
          if (i != other)
            path += number();
          path += ':';
          path += number();
        }
        const std::string line = slider_head + path + ",2,100,0|0|0,0:0|0:0|1:2,0:2:0:0:";
        SCOPED_TRACE(line);
        for (int room : {items - 1, items, items + 1, items + 16}) {
          const Capacities capacities =
              hit_object_capacities(4, 4, 4, static_cast<std::uint64_t>(room));
          SectionRun ended_by_buffer(impl(), line, version, capacities);
          EXPECT_EQ(ended_by_buffer.object_count(), room < items ? 0u : 1u);
          // A short tail ended by the buffer: the path's last items lie in the buffer's last 16
          // bytes, where the usual path stops and the general reader goes on from its stop. A
          // curve change in place of the other item: that reader goes on into a new segment.
          std::string curve_change = path;
          if (other >= 0)
            curve_change.replace(curve_change.find("|1.5"), 4, "|L|7");
          for (const std::string &variant : {path, curve_change})
            SectionRun short_tail(impl(), slider_head + variant + ",1,100", version, capacities);
        }
        all_lines += line + "\n";
        points += static_cast<std::uint64_t>(items);
      }
    }
    SectionRun run(impl(), all_lines, version, hit_object_capacities(1000, 1000, 64, points));
    EXPECT_EQ(run.primary.counts.slider_points, points);
  }
}

// Paths of fractional items (as editors write them) mixed with plain ones, long enough to cross
// one to three 64-byte windows, so that window ends fall on every byte of an item; opened by a
// letter with or without a degree; one of them after a curve change (with and without a
// degree) or a letter that is none before version 128;
// the line ending after a short tail, after a full one, after the path, or after a '|' that
// opens nothing (the buffer's last byte), with room for all but one point or for a window's
// worth more. Every implementation stores and refuses what the generic one does.
TEST_P(SliderPath, FractionalPathsAcrossWindows) {
  std::mt19937 random(77);
  auto coordinate = [&random]() {
    std::string text = std::to_string(random() % 500);
    const unsigned decimals = random() % 6; // none: a plain number
    if (decimals != 0)
      text += '.';
    for (unsigned i = 0; i < decimals; ++i)
      text += static_cast<char>('0' + random() % 10);
    return text;
  };
  static const char *const changes[] = {"|L", "|B", "|B3", "|B12345678", "|P", "|B0"};
  // The path's own letter, with an opening degree or without.
  static const char *const openings[] = {"B", "B", "B3", "B12345678", "B123456789", "B0"};
  for (std::int32_t version : {14, 128}) {
    for (int items = 1; items <= 14; ++items) {
      for (int variant = 0; variant < 12; ++variant) {
        const int change_at = variant % 2 == 0 ? -1 : static_cast<int>(random() % items);
        std::string path = openings[variant / 2];
        for (int i = 0; i < items; ++i) {
          if (i == change_at)
            path += changes[random() % 6];
          // Appended piece by piece, as above, for GCC 12.
          path += '|';
          path += coordinate();
          path += ':';
          path += coordinate();
        }
        SCOPED_TRACE(path);
        for (const char *tail : {",1,100", ",2,57.5,0|0|0,0:0|0:0|1:2,0:2:0:0:", "", "|"})
          for (int room : {items - 1, items + 16})
            SectionRun run(impl(), slider_head + path + tail, version,
                           hit_object_capacities(4, 4, 4, static_cast<std::uint64_t>(room)));
      }
    }
  }
}

// Lengths of 1 to 17 bytes, digits alone or with a '.' at every place, with leading zeros or
// not, ended by the line and by the sample fields, with the line ending the buffer: the masks'
// conversion takes those of up to 16 bytes (each digit's place and the point's from sliding
// windows of constant bytes); every implementation stores what the generic one does.
TEST_P(SliderPath, LengthsOfEveryDigitCountAndPoint) {
  for (unsigned n = 1; n <= 17; ++n) {
    for (const char first : {'0', '1'}) {
      std::string digits(1, first);
      for (unsigned i = 1; i < n; ++i)
        digits += static_cast<char>('0' + (7 * i) % 10);
      std::vector<std::string> lengths = {digits};
      for (unsigned dot = 0; dot < n; ++dot) {
        std::string with_point = digits;
        with_point[dot] = '.';
        lengths.push_back(with_point);
      }
      for (const std::string &length : lengths) {
        for (const char *after : {"", ",0|0,0:0|0:0,0:0:0:0:"}) {
          // Appended piece by piece, as above, for GCC 12.
          std::string line = slider_head;
          line += "L|1:1,1,";
          line += length;
          line += after;
          SCOPED_TRACE(line);
          SectionRun run(impl(), line);
        }
      }
    }
  }
}

// Items whose x and y are each 1 to 16 bytes, digits alone or with a '.' at every place, after
// a fractional item: the readers of decimal items take those of up to 8 digits with at most 5
// before the point and leave the others to the number-by-number readers. Each pair once in a
// line with a full tail and once with the shortest tail ending the buffer (a 16-byte load from
// the y would cross the guard). Every implementation stores what the generic one does.
TEST_P(SliderPath, DecimalItemsOfEveryFieldLength) {
  std::vector<std::string> fields;
  for (unsigned n = 1; n <= 16; ++n) {
    std::string digits;
    for (unsigned i = 0; i < n; ++i)
      digits += static_cast<char>('1' + i % 9);
    fields.push_back(digits);
    for (unsigned dot = 0; dot < n; ++dot) {
      std::string with_point = digits;
      with_point[dot] = '.';
      fields.push_back(with_point);
    }
  }
  for (std::int32_t version : {14, 128}) {
    for (const std::string &x : fields) {
      std::string lines;
      for (const std::string &y : fields) {
        // Appended piece by piece, as above, for GCC 12.
        std::string line = slider_head;
        line += "L|0.5:1|";
        line += x;
        line += ':';
        line += y;
        SectionRun ended_by_buffer(impl(), line + ",1", version);
        lines += line;
        lines += ",1,100\n";
      }
      SCOPED_TRACE(x);
      SectionRun run(impl(), lines, version, hit_object_capacities(200, 200, 200, 400));
    }
  }
}

// Random slider tails, one per line, of every piece the readers meet: plain, fractional, signed
// and spaced points, curve changes and degrees, slides, lengths and sample fields of accepted
// and refused shapes, lines long enough to cross several 64-byte windows, some ended by the
// buffer itself. Every implementation stores what the generic one stores; the arrays are small
// enough that some lines find them full. (Appended piece by piece, as above, for GCC 12.)
TEST_P(SliderPath, RandomTailsAgreeWithThePlainReaders) {
  std::mt19937 random(99);
  // One of the accepted forms, or now and then one of the others.
  auto pick = [&random](std::initializer_list<const char *> good,
                        std::initializer_list<const char *> other) {
    const auto &choices = random() % 16 == 0 ? other : good;
    return std::string(choices.begin()[random() % choices.size()]);
  };
  auto number = [&] {
    return pick({"1", "23", "456", "7890", "12345", "-5", "0.5", "12.75", "-3.125", ".5", "5.",
                 "131072", "-0"},
                {"131073", "1e2", " 7", "+8", "123456789.123", "-", "", "1.2.3", "7 "});
  };
  for (std::int32_t version : {14, 128}) {
    std::string text;
    for (int line = 0; line < 400; ++line) {
      text += slider_head;
      text += pick({"B", "L", "P", "C", "B3"}, {"X", "B0"});
      for (int items = static_cast<int>(random() % 12); items > 0; --items) {
        if (random() % 10 == 0)
          text += pick({"|L", "|B", "|B4", "|P"}, {"|B0", "|B-1"});
        text += '|';
        text += number();
        text += pick({":"}, {",", " :", ";"});
        text += number();
      }
      text += ',';
      text +=
          pick({"1", "2", "12", "9000", "0"}, {"9001", "1234567", "12345678", "-1", " 3", "", "x"});
      if (random() % 8 != 0) {
        text += ',';
        text += pick(
            {"100", "57.1520241458791", "-20", "0.000001", "3.", "131072"},
            {"1e3", "131073", "131072.5", "", " 70", "70 ", "123456789012345678901", "x", "1.2.3"});
      }
      if (random() % 4 != 0) {
        text += ',';
        text += pick({"0|2", "", "0", "2|0|8"}, {"x"});
      }
      if (random() % 4 != 0) {
        text += ',';
        text += pick(
            {"0:0|0:0", "1:2", "0:0|1:2|3:0", "", "10:0|0:0",
             "0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0", "0:0|"},
            {"0:0:0", "a:b", "0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:x", "0:0|x"});
      }
      if (random() % 4 != 0) {
        text += ',';
        text += pick({"0:0:0:0:", "1:2", "1:2:", "0:0:0:0:file.wav", "12:3:0:0:", ""},
                     {"1:", ":", "1:2x", " 1:2", "99999999999:0"});
      }
      if (random() % 10 == 0)
        text += ",extra";
      text += line % 5 == 4 ? "\r\n" : "\n";
    }
    const Capacities capacities = hit_object_capacities(400, 400, 200, 1400);
    SectionRun run(impl(), text, version, capacities);
    SectionRun at_end(impl(), text.substr(0, text.size() - 1), version, capacities);
    EXPECT_GT(run.object_count(), 100u);
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(SliderPath);

} // namespace
