#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sections/list_sections.h"
#include "support/element_padding.h"

namespace vesk::test {
namespace {

// A comment line long enough that every line before it lies at least 80 bytes before the
// buffer's end: the vector reader's window loop reads such lines (64 bytes classified, and up to
// 16 read past a line of at most 63), the section loop the last ones.
const std::string window_padding = "//" + std::string(78, '-');

class TimingPointsTest : public ::testing::TestWithParam<Build> {
protected:
  // Each text is read twice: as it is and followed by window_padding, so that its lines are
  // read both near the buffer's end and where the vector reader classifies the 64 bytes from
  // each line start. Both give the same result.
  ListRun parse(std::string_view text, std::int32_t time_offset = 0, std::size_t capacity = 8) {
    GuardedBuffer buffer(text);
    ListRun run(capacity);
    run_section(run, Section::timing_points, GetParam(), buffer, time_offset);
    EXPECT_EQ(run.returned, buffer.end());

    GuardedBuffer padded(std::string(text) + "\n" + window_padding);
    ListRun padded_run(capacity);
    run_section(padded_run, Section::timing_points, GetParam(), padded, time_offset);
    EXPECT_EQ(padded_run.returned, padded.end());
    padded_run.returned = run.returned;
    EXPECT_TRUE(same_results(run, padded_run)) << "followed by the padding: " << text;
    return run;
  }

  // The one record of a one-line section, or nothing when the line was rejected.
  std::optional<TimingPoint> parse_one(std::string_view line, std::int32_t time_offset = 0) {
    ListRun run = parse(line, time_offset);
    EXPECT_EQ(run.count + static_cast<std::uint64_t>(run.record.invalid_value_count), 1u);
    if (run.count == 0)
      return std::nullopt;
    return run.timing_points[0];
  }
};

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

TimingPoint point(double time, double beat_length, std::int32_t meter = 4,
                  std::uint32_t sample_set = 0, std::int32_t sample_index = 0,
                  std::int32_t volume = 100, bool uninherited = true, std::int32_t effects = 0) {
  TimingPoint p{};
  p.time = time;
  p.beat_length = beat_length;
  p.meter = meter;
  p.sample_set = sample_set;
  p.sample_index = sample_index;
  p.volume = volume;
  p.uninherited = uninherited;
  p.effects = effects;
  return p;
}

TEST_P(TimingPointsTest, AcceptedLines) {
  struct Case {
    const char *line;
    std::int32_t time_offset;
    TimingPoint expected;
  } cases[] = {
      {"100,500", 0, point(100, 500)},
      {"100,500", 24, point(124, 500)},
      {"100,nan,4,0,0,100,0,0", 0, point(100, nan_value, 4, 0, 0, 100, false)},
      {"100,-NaN,4,0,0,100,0,0", 0, point(100, nan_value, 4, 0, 0, 100, false)},
      {"100,-50,4,2,0,60,0,1", 0, point(100, -50, 4, 2, 0, 60, false, 1)},
      {"100,333.333,4,2,0,100,1,0", 0, point(100, 333.333, 4, 2)},
      {"100, 333.333 ,4,2,0,100,1,0", 0, point(100, 333.333, 4, 2)},
      {"100,500,0,1,0,100,1,0", 0, point(100, 500, 0, 1)},
      {"100,500,0x,1,0,100,1,0", 0, point(100, 500, 4, 1)},
      {"100,500,07 ,1,0,100,1,0", 0, point(100, 500, 7, 1)},
      {"100,500,02147483648,1,0,100,1,0", 0, point(100, 500, 4, 1)},
      {"100,500,  7\t,1,0,100,1,0", 0, point(100, 500, 7, 1)},
      {"100,500,+3,3,-5,-1,1,-2147483647", 0, point(100, 500, 3, 3, -5, -1, true, -2147483647)},
      {"100,500,4,1,0,100,1,0,", 0, point(100, 500, 4, 1)},
      {"100,500,4,1,0,100,1,0,x,y", 0, point(100, 500, 4, 1)},
      {"100,500,4,1,0,100,1", 0, point(100, 500, 4, 1)},
      {"100,500,4,1,0,100,0", 0, point(100, 500, 4, 1, 0, 100, false)},
      {"100,500,4,1,0,100,10x,3", 0, point(100, 500, 4, 1, 0, 100, true, 3)},
      {"100,500,4,1,0,100, 1,3", 0, point(100, 500, 4, 1, 0, 100, false, 3)},
      {"100,500,4,1", 0, point(100, 500, 4, 1)},
      {"100,500,4,1,0,255", 0, point(100, 500, 4, 1, 0, 255)},
      {"-2147483647,1", 0, point(-2147483647.0, 1)},
      {"2147483647,1", 24, point(2147483671.0, 1)},
      {"100.5,500", 0, point(100.5, 500)},
      {"  100 , 500", 0, point(100, 500)},
      {"\t100\t,\t500\t", 0, point(100, 500)},
      {"1e2,5e2", 0, point(100, 500)},
      {"100,+500", 0, point(100, 500)},
      {"100,2147483647", 0, point(100, 2147483647.0)},
      {"100,-2147483647,4,0,0,100,0", 0, point(100, -2147483647.0, 4, 0, 0, 100, false)},
      {"-0,-0,4,0,0,100,0,0", 0, point(0.0, -0.0, 4, 0, 0, 100, false)}, // 0 + -0 is +0
      {"100,5.,4,0,0,100,1,0", 0, point(100, 5, 4, 0)},
      {"100,0.1,4,0,0,2147483647,1,0", 0, point(100, 0.1, 4, 0, 0, 2147483647)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<TimingPoint> got = parse_one(c.line, c.time_offset);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(same_point(*got, c.expected))
        << got->time << " " << got->beat_length << " " << got->meter << " " << got->sample_set
        << " " << got->sample_index << " " << got->volume << " " << got->uninherited << " "
        << got->effects;
  }
}

TEST_P(TimingPointsTest, RejectedLines) {
  const char *cases[] = {
      "100",
      "100,",
      "100 ",
      "100,NaN",
      "100,nan,4,0,0,100,1,0",
      "100,500,",
      "100,500,,1",
      "100,500, 0,1,0,100,1,0",
      "100,500,-4,1,0,100,1,0",
      "100,500,x,1,0,100,1,0",
      "100,500,4,4,0,100,1,0",
      "100,500,4,-1,0,100,1,0",
      "100,500,4,2147483648,0,100,1,0",
      "100,500,4,1,0,100,1,",
      "100,500,4,1,0,100,,0",
      "100,500,4,1,0,100 x,1,0",
      "100,500,4,1,0,100,1,1.5",
      "100,500,4,1,0,100,1,0x",
      "100,500,4,1,-2147483648,100,1,0",
      "100,500,4,1,0,-2147483648,1,0",
      "100,500,4,1,0,100,1,-2147483648",
      "100,500,4,1,0,2147483648,1,0",
      "-2147483648,500",
      "2147483648,500",
      "100,2147483648",
      "100,-2147483648",
      "100,inf,4,0,0,100,0,0",
      "100,1e400",
      "inf,500",
      "nan,500",
      "1e400,500",
      "x,500",
      ",500",
      "100;500",
      "100,500 600",
      "100,500x,4",
      "100 200,500",
      "100,,4",
      "[Colours",
      " [Colours]",
      "/ 100,500",
  };
  for (const char *line : cases) {
    SCOPED_TRACE(line);
    ListRun run = parse(line);
    EXPECT_EQ(run.count, 0u);
    EXPECT_EQ(run.record.invalid_value_count, 1);
  }
}

// Each buffer also with window_padding after the header, so that the vector reader reads its
// lines from 64-byte classifications.
TEST_P(TimingPointsTest, SkippedLinesAndHeaders) {
  for (const std::string &after : {std::string(), window_padding}) {
    GuardedBuffer buffer("\n\r\n  \t\n// note\n \t// note\n100,500\n[Colours]\n200,500" + after);
    ListRun run(8);
    run_section(run, Section::timing_points, GetParam(), buffer);
    EXPECT_EQ(run.count, 1u);
    EXPECT_EQ(run.record.invalid_value_count, 0);
    EXPECT_EQ(std::string(run.returned, 9), "[Colours]");

    GuardedBuffer tally("x\n[Colours\n100,500\n[] \t\n" + after);
    ListRun counted(8);
    run_section(counted, Section::timing_points, GetParam(), tally);
    EXPECT_EQ(counted.record.invalid_value_count, 2); // the tally is added at the header
    EXPECT_EQ(counted.returned, tally.data() + 19);
  }
}

TEST_P(TimingPointsTest, TerminatorsGiveTheSameRecords) {
  const char *lines[] = {"100,500,4,2,0,60,1,0", "200,-50", "  300.25 , 333.333333333333 ,3", "bad",
                         "400,-66.6666666666667,4,1,1,70,0,1"};
  std::vector<ListRun> runs;
  for (const char *terminator : {"\n", "\r", "\r\n"}) {
    std::string text;
    for (const char *line : lines)
      text += std::string(line) + terminator;
    runs.push_back(parse(text));
  }
  ASSERT_EQ(runs[0].count, 4u);
  EXPECT_EQ(runs[0].record.invalid_value_count, 1);
  for (const ListRun &run : runs) {
    ASSERT_EQ(run.count, 4u);
    EXPECT_EQ(run.record.invalid_value_count, 1);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_TRUE(same_point(run.timing_points[i], runs[0].timing_points[i]));
  }
}

// Lines longer than the 64-byte window find their commas by searching; the record must be the
// one of the same fields written compactly.
TEST_P(TimingPointsTest, LongLinesMatchTheirCompactForm) {
  const char *compact = "1234,333.333333333333,3,2,17,65,0,1";
  for (std::size_t pad : {0u, 5u, 20u, 31u, 32u, 33u, 64u, 100u}) {
    std::string spaces(pad, ' '), text;
    for (char c : std::string(compact))
      text += c == ',' ? "," + spaces : std::string(1, c);
    SCOPED_TRACE(text);
    std::optional<TimingPoint> padded = parse_one(text + "\r\n"), plain = parse_one(compact);
    ASSERT_TRUE(padded && plain);
    EXPECT_TRUE(same_point(*padded, *plain));
  }
}

// Beat lengths that the fast path never takes: the correctly rounded double of the text.
TEST_P(TimingPointsTest, LongBeatLengthsAreCorrectlyRounded) {
  const char *beat_lengths[] = {"333.33333333333333",
                                "0.12345678901234567890123",
                                "123456789.5",
                                "2147483647.0000000001",
                                "-1000000000.123456789",
                                "9007199254740993e-7",
                                "0.000000000000000000001",
                                "1.00000000000000011102230246251565"};
  for (const char *text : beat_lengths) {
    SCOPED_TRACE(text);
    std::optional<TimingPoint> got = parse_one(std::string("0,") + text + ",4,0,0,100,1,0");
    double expected = std::strtod(text, nullptr);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(bits_of(got->beat_length), bits_of(expected));
  }
  EXPECT_FALSE(parse_one("0,2147483647.5,4,0,0,100,1,0").has_value());
  EXPECT_FALSE(parse_one("0,-9999999999,4,0,0,100,1,0").has_value());
}

// Also with a rejected line first, which may leave its slot written past the count, and with
// window_padding after the lines.
TEST_P(TimingPointsTest, FullArrayRejectsAndCounts) {
  for (const char *before : {"", "9,500,4,9,0,100,1,0\n"}) {
    for (const std::string &after : {std::string(), "\n" + window_padding}) {
      GuardedBuffer buffer(
          before + std::string("1,500,4,0,0,100,1,0\n2,500\n3,500,4,0,0,100,1,0\nbad\n4,500") +
          after);
      ListRun run(8);
      run.record.timing_points.count = 1; // capacity 1; the sentinel behind it must stay untouched
      run.timing_points[1].meter = -7;
      run_section(run, Section::timing_points, GetParam(), buffer);
      EXPECT_EQ(run.count, 1u);
      EXPECT_TRUE(same_point(run.timing_points[0], point(1, 500, 4, 0, 0, 100)));
      EXPECT_EQ(run.timing_points[1].meter, -7);
      EXPECT_EQ(run.record.invalid_value_count, *before != 0 ? 5 : 4);
    }
  }
}

// The host's array starts filled with 0xA5: every reader must leave the three bytes after
// uninherited zero, whether it built the point in the array's slot or copied a draft there.
TEST_P(TimingPointsTest, PaddingIsZeroOnEveryPath) {
  const std::string lines = "1,500,4,0,0,100,1,0\n"  // the vector reader's usual form
                            "2,-50,4,2,12,100,0,1\n" // a two-digit sample index
                            "3,500,7,3,0,100\n"      // six fields
                            "4,500,04,0,0,100,1,0\n" // a lenient meter: general reader
                            "5,500,4,0,0,100,1,0" +
                            std::string(60, ' ') + "\n" +            // longer than one window
                            "6, 500 ,4,0,0,100,1,0\n"                // spaces: general reader
                            "7,333.333333333333333333,4,0\n"         // a long decimal
                            "8.5,-0.25,4,0,0,100,1,0\n"              // fractional time
                            "9,-999.9999999999999,4,0,123,5,1,10\n"; // long beat, other tail
  for (const std::string &after : {std::string(), window_padding}) {
    GuardedBuffer buffer(lines + after);
    ListRun run(10);
    fill_with_pattern(run.timing_points);
    run_section(run, Section::timing_points, GetParam(), buffer);
    ASSERT_EQ(run.count, 9u);
    expect_zero_bytes(run.timing_points, run.count, offsetof(TimingPoint, uninherited) + 1,
                      offsetof(TimingPoint, effects), "point");
  }
}

TEST_P(TimingPointsTest, SecondSectionAppends) {
  GuardedBuffer first("1,500\n2,500");
  GuardedBuffer second("3,500,4,0,0,100,1,0");
  ListRun run(8);
  run_section(run, Section::timing_points, GetParam(), first, 24);
  run_section(run, Section::timing_points, GetParam(), second, 24);
  ASSERT_EQ(run.count, 3u);
  EXPECT_EQ(run.timing_points[2].time, 27);
}

VESK_TEST_EVERY_IMPLEMENTATION(TimingPointsTest);

} // namespace
} // namespace vesk::test
