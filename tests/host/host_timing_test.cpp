// Derived values against hand-worked files. fixtures/timing.qel, worked by hand:
//   slider multiplier 1.5: 150 path pixels per beat at velocity 1;
//   tempo 500 ms per beat from 200 (and before: the first tempo point rules), 250 from 8000;
//   velocity x2 from 4000 (beat length -50), x0.1 from 6000 (-1000000, held to 0.1), reset to 1
//   by the tempo point at 8000.
//   slider at  100: 150 px, 1 pass  -> 1 beat of 500 ms          -> ends  600
//   slider at 4000: 300 px, 2 passes at 300 px/beat -> 2 x 500    -> ends 5000
//   slider at 6500:  15 px, 1 pass  at  15 px/beat -> 500         -> ends 7000
//   slider at 8000:  75 px, 3 passes at 150 px/beat of 250 ms     -> ends 8375
//   spinner 9000 to 10000. Length 10000, first object 100, break 2000..3500:
//   drain 10000 - 100 - 1500 = 8400. Tempo 120 BPM for 7800 ms, 240 BPM for 2000 ms.
#include <cmath>

#include "host/host_support.h"

namespace vesk::test {
namespace {

TEST(DerivedTiming, SlidersEndWhereTheHandWorkedFileSays) {
  BeatmapPtr beatmap = parse_fixture("timing.qel");
  ASSERT_EQ(beatmap->record.sliders.count, 4u);
  struct {
    double start, end, span, beat_length, velocity;
  } expected[] = {
      {100, 600, 500, 500, 1},
      {4000, 5000, 500, 500, 2},
      {6500, 7000, 500, 500, 0.1},
      {8000, 8375, 125, 250, 1},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const VeskSliderTiming &t = beatmap->slider_timing[i];
    EXPECT_DOUBLE_EQ(t.start_time, expected[i].start);
    EXPECT_DOUBLE_EQ(t.end_time, expected[i].end);
    EXPECT_DOUBLE_EQ(t.span_duration, expected[i].span);
    EXPECT_DOUBLE_EQ(t.duration, expected[i].end - expected[i].start);
    EXPECT_DOUBLE_EQ(t.beat_length, expected[i].beat_length);
    EXPECT_DOUBLE_EQ(t.velocity_multiplier, expected[i].velocity);
  }
  // The hit objects carry the same end times; a circle ends where it starts.
  const HitObject *objects = elements<HitObject>(beatmap->record.hit_objects);
  EXPECT_DOUBLE_EQ(objects[0].end_time, 600);
  EXPECT_DOUBLE_EQ(objects[1].end_time, 1000);
  EXPECT_DOUBLE_EQ(objects[5].end_time, 10000);
}

TEST(DerivedTiming, MapLengthDrainTimeAndTempo) {
  BeatmapPtr beatmap = parse_fixture("timing.qel");
  const VeskMapSummary &s = beatmap->summary;
  EXPECT_DOUBLE_EQ(s.first_object_time, 100);
  EXPECT_DOUBLE_EQ(s.length, 10000);
  EXPECT_DOUBLE_EQ(s.break_time, 1500);
  EXPECT_DOUBLE_EQ(s.drain_time, 8400);
  EXPECT_DOUBLE_EQ(s.bpm_min, 120);
  EXPECT_DOUBLE_EQ(s.bpm_max, 240);
  EXPECT_DOUBLE_EQ(s.bpm_main, 120);
}

TEST(DerivedTiming, BreaksCountOnceAndOnlyInsideThePlayedTime) {
  // Objects from 1000 to 9000; breaks overlap each other and run past both ends.
  BeatmapPtr beatmap = parse_text("[Events]\n2,0,2000\n2,1500,3000\n2,8000,12000\n"
                                  "[HitObjects]\n1,1,1000,1,0\n1,1,9000,1,0\n");
  const VeskMapSummary &s = beatmap->summary;
  EXPECT_DOUBLE_EQ(s.break_time, 2000 + 1000);
  EXPECT_DOUBLE_EQ(s.drain_time, 8000 - 3000);
}

TEST(DerivedTiming, WithoutTempoSlidersTakeNoTime) {
  BeatmapPtr beatmap = parse_text("[TimingPoints]\n0,-50,4,1,0,100,0,0\n"
                                  "[HitObjects]\n1,1,1000,2,0,L|100:1,1,100\n");
  const VeskSliderTiming &t = beatmap->slider_timing[0];
  EXPECT_TRUE(std::isnan(t.beat_length));
  EXPECT_EQ(t.duration, 0);
  EXPECT_EQ(t.end_time, 1000);
  EXPECT_EQ(beatmap->summary.bpm_main, 0);
  BeatmapPtr empty = parse_text("[General]\nMode: 0\n");
  EXPECT_EQ(empty->summary.length, 0);
  EXPECT_EQ(empty->slider_timing == nullptr || empty->record.sliders.count == 0, true);
}

} // namespace
} // namespace vesk::test
