// The record's counters are only added to: a host that keeps a running total near the top of
// the 32-bit range sees them wrap around, never a signed overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();

// One rejected value in every section that counts, one ignored event line, one indented event
// line, a hit object read by the fast path and one read by the general reader.
constexpr std::string_view file = "qel file format v14\n"
                                  "[General]\nAudioLeadIn: x\n"
                                  "[Events]\nSprite,0,0\n 1,2\n2,x,3\n"
                                  "[TimingPoints]\n100,x\n"
                                  "[Colours]\nCombo1: red\n"
                                  "[HitObjects]\n1,2,3,1,0\n 1,2,3,1,0\n1,2,3,0,0\n";

class Counters : public vesk::test::EveryImplementation {};

TEST_P(Counters, WrapAroundInsteadOfOverflowing) {
  {
    std::vector<HitObject> hit_objects(8);
    BeatmapRecord record{};
    record.hit_objects = {hit_objects.data(), hit_objects.size()};
    record.fast_path_hit_object_count = top;
    record.slow_path_hit_object_count = top;
    record.invalid_value_count = top;
    record.ignored_event_count = top;
    vesk::test::GuardedBuffer buffer(file);
    impl().parse_beatmap(buffer.data(), buffer.size(), &record, VESK_SECTION_ALL);
    // General, Events (the break), TimingPoints, Colours and the type-0 hit object.
    EXPECT_EQ(record.invalid_value_count, bottom + 4);
    EXPECT_EQ(record.ignored_event_count, bottom + 1);
    EXPECT_EQ(record.fast_path_hit_object_count, bottom + 1);
    EXPECT_EQ(record.slow_path_hit_object_count, bottom);
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(Counters);

} // namespace
