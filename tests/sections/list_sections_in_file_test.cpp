// The three list sections inside a whole file, through the parse driver of each implementation: the
// version's time offset reaches every time, counts land in the slots, and a repeated section
// appends.
#include <gtest/gtest.h>

#include "sections/list_sections.h"

namespace vesk::test {
namespace {

// This is a version-4 file, so every time shifts by 24 (100 becomes 124, 1000 becomes 1024) while
// beat lengths do not. "bad" is the single invalid value and " S,0,0,0" the single ignored event.
constexpr const char *file_text = "qel file format v4\r\n"
                                  "[Events]\r\n"
                                  "0,0,\"bg.jpg\",0,0\r\n"
                                  "2,1000,2000\r\n"
                                  " S,0,0,0\r\n"
                                  "[TimingPoints]\r\n"
                                  "100,333.333333333333,4,2,0,60,1,0\r\n"
                                  "200,-50\r\n"
                                  "bad\r\n"
                                  "[Colours]\r\n"
                                  "Combo1 : 255,128,0\r\n"
                                  "[TimingPoints]\r\n"
                                  "300,500,4,1,0,100,1,0\r\n"
                                  "[Events]\r\n"
                                  "Break,3000,2500";

class ListSectionsInFile : public EveryImplementation {};

TEST_P(ListSectionsInFile, ThroughTheDriver) {
  GuardedBuffer buffer(file_text);
  {
    ListRun run(8);
    // The preset 14 ensures that the expected 4 comes from the header line.
    run.record.format_version = 14;
    impl().parse_beatmap(buffer.data(), buffer.size(), &run.record, VESK_SECTION_ALL);
    const BeatmapRecord &r = run.record;
    EXPECT_EQ(r.format_version, 4);
    // The second [Events] section appends its break at index 1. Its end 2500 precedes its start,
    // and both are stored as 3024.
    ASSERT_EQ(r.breaks.count, 2u);
    EXPECT_EQ(run.breaks[0].start_time, 1024);
    EXPECT_EQ(run.breaks[0].end_time, 2024);
    EXPECT_EQ(run.breaks[1].start_time, 3024);
    EXPECT_EQ(run.breaks[1].end_time, 3024);
    // The two [TimingPoints] sections also append, giving three points in file order.
    ASSERT_EQ(r.timing_points.count, 3u);
    EXPECT_EQ(run.timing_points[0].time, 124);
    EXPECT_EQ(run.timing_points[0].beat_length, 333.333333333333);
    EXPECT_EQ(run.timing_points[1].time, 224);
    EXPECT_EQ(run.timing_points[2].time, 324);
    ASSERT_EQ(r.combo_colours.count, 1u);
    // 255,128,0 packs as 0x00FF8000, with the first value in bits 16 to 23.
    EXPECT_EQ(run.colours[0], 0x00FF8000u);
    EXPECT_EQ(std::string(r.background_file.data, r.background_file.length), "bg.jpg");
    EXPECT_EQ(r.ignored_event_count, 1);
    EXPECT_EQ(r.invalid_value_count, 1);
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(ListSectionsInFile);

} // namespace
} // namespace vesk::test
