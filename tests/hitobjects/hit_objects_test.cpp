#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hitobjects/hit_object_fixture.h"
#include "support/element_padding.h"
#include "support/terminator_runs.h"

namespace {

using vesk::test::Capacities;
using vesk::test::hit_object_capacities;
using vesk::test::SectionRun;
using vesk::test::span_text;

class HitObjectLine : public vesk::test::EveryImplementation {};
class HitObjectStore : public vesk::test::EveryImplementation {};
class HitObjectSection : public vesk::test::EveryImplementation {};
class HitObjectsInFile : public vesk::test::EveryImplementation {};

// One line as the first object of a section, read by an implementation and the generic one.
struct LineCase {
  const char *line;
  std::int32_t version;
  bool accepted;
  float x = 0, y = 0;
  double start_time = 0, end_time = 0;
  const char *hit_sample = "";
};

void expect_line(const vesk::Implementation &impl, const LineCase &c) {
  SCOPED_TRACE(std::string("line '") + c.line + "' version " + std::to_string(c.version));
  SectionRun run(impl, c.line, c.version);
  ASSERT_EQ(run.object_count(), c.accepted ? 1u : 0u);
  EXPECT_EQ(run.rejected(), c.accepted ? 0 : 1);
  if (!c.accepted)
    return;
  const HitObject &o = run.object(0);
  EXPECT_EQ(o.x, c.x);
  EXPECT_EQ(o.y, c.y);
  EXPECT_EQ(o.start_time, c.start_time);
  EXPECT_EQ(o.end_time, c.end_time);
  EXPECT_EQ(span_text(o.hit_sample), c.hit_sample);
}

TEST_P(HitObjectLine, CirclesAndLeadingFields) {
  const LineCase cases[] = {
      {"256,192,1000,1,0", 14, true, 256, 192, 1000, 1000, ""},
      {"256,192,1000,1,0", 4, true, 256, 192, 1024, 1024, ""},
      {" 256 , 192 , 1000 , 1 , 0", 14, true, 256, 192, 1000, 1000, ""},
      {"\t256\v,192,\f1000\t,+1,-0", 14, true, 256, 192, 1000, 1000, ""},
      {"256.9,-192.9,1000,1,0", 14, true, 256, -192, 1000, 1000, ""},
      {"256.9,-192.9,1000,1,0", 127, true, 256, -192, 1000, 1000, ""},
      {"256.9,-192.9,1000,1,0", 128, true, 256.9f, -192.9f, 1000, 1000, ""},
      {"-0.5,0.5,0,1,0", 14, true, 0, 0, 0, 0, ""},
      {"1e2,2E1,1e3,1,0", 14, true, 100, 20, 1000, 1000, ""},
      {"131072,-131072,0,1,0", 14, true, 131072, -131072, 0, 0, ""},
      {"131073,0,0,1,0", 14, false},
      {"0,-131073,0,1,0", 14, false},
      {"0,0,2147483647,1,0", 14, true, 0, 0, 2147483647, 2147483647, ""},
      {"0,0,-2147483647,1,0", 14, true, 0, 0, -2147483647, -2147483647, ""},
      {"0,0,2147483648,1,0", 14, false},
      {"0,0,1000.5,1,0", 14, true, 0, 0, 1000.5, 1000.5, ""},
      {"0,0,nan,1,0", 14, false},
      {"0,0,inf,1,0", 14, false},
      {"0,0,1e400,1,0", 14, false},
      {"0,0,,1,0", 14, false},
      {"0,0,10 0,1,0", 14, false},
      {",0,0,1,0", 14, false},
      {"0,0,0,1,2147483647", 14, true, 0, 0, 0, 0, ""},
      {"0,0,0,1,2147483648", 14, false},
      {"0,0,0,1,-2147483648", 14, false},
      {"256,192,1000,1", 14, false},
      {"256,192,1000", 14, false},
      {"256,192,1000,1,0 x", 14, false},
      {"256,192,1000,1,0x", 14, false},
      {"256,192,1000,1.0,0", 14, false},
      // type and hit sound after a head the fast path declines: short runs read from one word,
      // everything else by the general integer reader
      {"1.5,2,3,1,1234567", 14, true, 1, 2, 3, 3, ""},
      {"1.5,2,3,1,12345678", 14, true, 1, 2, 3, 3, ""},
      {"1.5,2,3,0000001,0", 14, true, 1, 2, 3, 3, ""},
      {"1.5,2,3,00000001,0", 14, true, 1, 2, 3, 3, ""},
      {"1.5,2,3,1,0 ", 14, true, 1, 2, 3, 3, ""},
      {"1.5,2,3,1 ,0,0:0:0:0:", 14, true, 1, 2, 3, 3, "0:0:0:0:"},
      {"1.5,2,3,1,0x", 14, false},
      {"1.5,2,3,1,", 14, false},
      {"1.5,2,3,1", 14, false},
      // kinds: the first of the circle, slider, spinner and hold bits
      {"1,2,3,3,0", 14, true, 1, 2, 3, 3, ""},
      {"1,2,3,2,0", 14, false}, // a slider without a path
      {"1,2,3,10,0", 14, false},
      {"1,2,3,0,0", 14, false},
      {"1,2,3,4,0", 14, false},
      {"1,2,3,112,0", 14, false},
      {"1,2,3,-1,0", 14, true, 1, 2, 3, 3, ""},
      {"1,2,3,256,0", 14, false},
      // hit samples of circles
      {"64,64,500,1,0,1:2:3:4:a.wav", 14, true, 64, 64, 500, 500, "1:2:3:4:a.wav"},
      {"64,64,500,1,0,1:2:3:4:a.wav,more", 14, true, 64, 64, 500, 500, "1:2:3:4:a.wav"},
      {"64,64,500,1,0,0:0:0:0:", 14, true, 64, 64, 500, 500, "0:0:0:0:"},
      {"64,64,500,1,0,0:0:0:0:,anything", 14, true, 64, 64, 500, 500, "0:0:0:0:"},
      {"64,64,500,1,0,0:0:0:0:x", 14, true, 64, 64, 500, 500, "0:0:0:0:x"},
      {"64,64,500,1,0,", 14, true, 64, 64, 500, 500, ""},
      {"64,64,500,1,0,,x", 14, true, 64, 64, 500, 500, ""},
      {"64,64,500,1,0,1:x", 14, false},
      {"64,64,500,1,0,x", 14, false},
      {"64,64,500,1,0,0:0:0:", 14, false},
      {"64,64,500,1,0,1:2:0:70:", 14, true, 64, 64, 500, 500, "1:2:0:70:"},
      {"64,64,500,1,0,1:2:3:4:a_long_file_name.wav", 14, true, 64, 64, 500, 500,
       "1:2:3:4:a_long_file_name.wav"},
      {"64,64,500,1,0,1:2:3:4:a_long_file_name.wav,more", 14, true, 64, 64, 500, 500,
       "1:2:3:4:a_long_file_name.wav"},
      {"64,64,500,1,0,999999999:0:0:0:", 14, true, 64, 64, 500, 500, "999999999:0:0:0:"},
      {"64,64,500,1,0,2147483647:0:0:0:", 14, true, 64, 64, 500, 500, "2147483647:0:0:0:"},
      {"64,64,500,1,0,2147483648:0:0:0:", 14, false},
      {"64,64,500,1,0,1:2::4:", 14, false},
      {"64,64,500,1,0,1:2:3", 14, true, 64, 64, 500, 500, "1:2:3"},
      {"999,999,2147483647,1,99,1:2:3:4:", 14, true, 999, 999, 2147483647, 2147483647, "1:2:3:4:"},
  };
  for (const LineCase &c : cases)
    expect_line(impl(), c);
}

// Coordinates with a fraction, which the five-field fast path leaves to the general reader:
// its short reader takes [-] 1 to 7 digits [. 1 to 7 digits] before a ',' and leaves every
// other form (longer runs, a '+', white space, an exponent, a bare point, a float midpoint)
// to the full scanner; both must give the same value and verdict. The same for the start time
// on such lines (1 to 8 bare digits, or the full scanner).
TEST_P(HitObjectLine, FractionalCoordinates) {
  const LineCase cases[] = {
      {"256.5,192.25,1000,1,0", 128, true, 256.5f, 192.25f, 1000, 1000, ""},
      {"256.5,192.25,1000,1,0", 127, true, 256, 192, 1000, 1000, ""},
      {"-256.75,-0.5,1000,1,0", 128, true, -256.75f, -0.5f, 1000, 1000, ""},
      {"-256.75,-0.5,1000,1,0", 14, true, -256, 0, 1000, 1000, ""},
      {"202.41,264.4384,2027,1,0", 128, true, 202.41f, 264.4384f, 2027, 2027, ""},
      // x and y converted together up to 5 digits before the point and 8 in all
      {"12345.67,0.1234567,0,1,0", 128, true, 12345.67f, 0.1234567f, 0, 0, ""},
      {"99999.99,7,0,1,0", 128, true, 99999.99f, 7, 0, 0, ""},
      {"123456.5,0.5,0,1,0", 128, true, 123456.5f, 0.5f, 0, 0, ""},
      {"3,1.2345678,0,1,0", 128, true, 3, 1.2345678f, 0, 0, ""},
      {"3.1,0.00000001,0,1,0", 128, true, 3.1f, 0.00000001f, 0, 0, ""},
      {"0000256.5,1.2500000,0,1,0", 128, true, 256.5f, 1.25f, 0, 0, ""},
      {"00000256.5,1.25000000,0,1,0", 128, true, 256.5f, 1.25f, 0, 0, ""},
      {"1234567.5,0,0,1,0", 128, false},
      {"131072.007,-131072.0,0,1,0", 128, true, 131072, -131072, 0, 0, ""},
      {"131072.008,0,0,1,0", 128, false},
      {"0,-131072.02,0,1,0", 128, false},
      // a float midpoint: ties to even, down to the bound itself
      {"131072.0078125,0.1,0,1,0", 128, true, 131072, 0.1f, 0, 0, ""},
      {"+1.5,2.5,0,1,0", 128, true, 1.5f, 2.5f, 0, 0, ""},
      {" 1.5 ,\t2.5 ,0,1,0", 128, true, 1.5f, 2.5f, 0, 0, ""},
      {".5,5.,0,1,0", 128, true, 0.5f, 5, 0, 0, ""},
      {"1.5e1,2.5E-1,0,1,0", 128, true, 15, 0.25f, 0, 0, ""},
      {"-.5,1,0,1,0", 128, true, -0.5f, 1, 0, 0, ""},
      {"--1.5,2,0,1,0", 128, false},
      {"-,2,0,1,0", 128, false},
      {"+-1.5,2,0,1,0", 128, false},
      {"1.5.5,2,0,1,0", 128, false},
      {"1.5x,2,0,1,0", 128, false},
      {"1.5", 128, false},
      {"1.5,", 128, false},
      {"1.5,2.5", 128, false},
      {"1.5,2.5,", 128, false},
      // start times read by the same reader: its 8-digit short reader, then the full scanner
      {"1.5,2,99999999,1,0", 128, true, 1.5f, 2, 99999999, 99999999, ""},
      {"1.5,2,123456789,1,0", 128, true, 1.5f, 2, 123456789, 123456789, ""},
      {"1.5,2,00001000,1,0", 128, true, 1.5f, 2, 1000, 1000, ""},
      {"1.5,2,0,1,0", 128, true, 1.5f, 2, 0, 0, ""},
      {"1.5,2,2147483647,1,0", 128, true, 1.5f, 2, 2147483647, 2147483647, ""},
      {"1.5,2,2147483648,1,0", 128, false},
      {"1.5,2,-1000,1,0", 128, true, 1.5f, 2, -1000, -1000, ""},
      {"1.5,2,+1000,1,0", 128, true, 1.5f, 2, 1000, 1000, ""},
      {"1.5,2, 1000 ,1,0", 128, true, 1.5f, 2, 1000, 1000, ""},
      {"1.5,2,1000.5,1,0", 128, true, 1.5f, 2, 1000.5, 1000.5, ""},
      {"1.5,2,1e3,1,0", 128, true, 1.5f, 2, 1000, 1000, ""},
      {"1.5,2,1000:5,1,0", 128, false},
      {"1.5,2,1000x,1,0", 128, false},
      {"1.5,2,,1,0", 128, false},
      {"1.5,2,1000", 128, false},
  };
  for (const LineCase &c : cases)
    expect_line(impl(), c);
}

TEST_P(HitObjectLine, SpinnersAndHoldNotes) {
  const LineCase cases[] = {
      {"300,100,1000,12,0,3000", 14, true, 256, 192, 1000, 3000, ""},
      {"300,100,1000,8,0,3000", 4, true, 256, 192, 1024, 3024, ""},
      {"256,192,1000,8,0,500", 14, true, 256, 192, 1000, 1000, ""},
      {"256,192,1000,8,0, 2000.5 ", 14, true, 256, 192, 1000, 2000.5, ""},
      {"256,192,1000,8,0,2000,0:0:0:0:", 14, true, 256, 192, 1000, 2000, "0:0:0:0:"},
      {"256,192,1000,8,0,2000,1:2:3:4:a.wav,x", 14, true, 256, 192, 1000, 2000, "1:2:3:4:a.wav"},
      {"256,192,1000,8,0,2000,", 14, true, 256, 192, 1000, 2000, ""},
      // spinner end times at the edges of the 8-digit short reader
      {"256,192,1000,8,0,99999999", 14, true, 256, 192, 1000, 99999999, ""},
      {"256,192,1000,8,0,123456789,0:0:0:0:", 14, true, 256, 192, 1000, 123456789, "0:0:0:0:"},
      {"256,192,1000,8,0,00002000", 14, true, 256, 192, 1000, 2000, ""},
      {"256,192,1000,8,0,2000.5,0:0:0:0:", 14, true, 256, 192, 1000, 2000.5, "0:0:0:0:"},
      {"256,192,1000,8,0,2000e1", 14, true, 256, 192, 1000, 20000, ""},
      {"256,192,1000,8,0", 14, false},
      {"256,192,1000,8,0,", 14, false},
      {"256,192,1000,8,0,x", 14, false},
      {"256,192,1000,8,0,2000:0:0:0:0:", 14, false},
      {"256,192,1000,8,0,2000,1", 14, false},
      {"256,192,1000,8,0,2147483648", 14, false},
      {"64,192,1000,128,0,1500:0:0:0:0:", 14, true, 64, 192, 1000, 1500, "0:0:0:0:"},
      {"64,192,1000,128,0,1500:1:2:3:4:a.wav,x", 14, true, 64, 192, 1000, 1500, "1:2:3:4:a.wav"},
      {"64,192,1000,128,0", 14, true, 64, 192, 1000, 1000, ""},
      {"64,192,1000,128,0,", 14, true, 64, 192, 1000, 1000, ""},
      {"64,192,1000,128,0,900", 14, true, 64, 192, 1000, 1000, ""},
      {"64,192,1000,128,0,1500,abc", 14, true, 64, 192, 1000, 1500, ""},
      {"64,192,1000,128,0,1500", 4, true, 64, 192, 1024, 1524, ""},
      // the time offset is added once to an end time taken from the start time or clamped to it
      {"64,192,1000,128,0", 4, true, 64, 192, 1024, 1024, ""},
      {"64,192,1000,128,0,", 4, true, 64, 192, 1024, 1024, ""},
      {"64,192,1000,128,0,900:0:0:0:0:", 4, true, 64, 192, 1024, 1024, "0:0:0:0:"},
      {"300,100,1000,12,0,500,0:0:0:0:", 4, true, 256, 192, 1024, 1024, "0:0:0:0:"},
      {"64,192,1000,128,0,99999999", 14, true, 64, 192, 1000, 99999999, ""},
      {"64,192,1000,128,0,123456789:0:0:0:0:", 14, true, 64, 192, 1000, 123456789, "0:0:0:0:"},
      {"64,192,1000,128,0,1500.25:0:0", 14, true, 64, 192, 1000, 1500.25, "0:0"},
      {"64,192,1000,128,0, 1500 :0:0", 14, true, 64, 192, 1000, 1500, "0:0"},
      {"64,192,1000,128,0,1500;0", 14, false},
      {"64,192,1000,128,0,1500 0", 14, false},
      {"64,192,1000,128,0,1500:", 14, true, 64, 192, 1000, 1500, ""},
      {"64,192,1000,128,0,1500:x", 14, false},
      {"64,192,1000,128,0,,", 14, false},
      {"64,192,1000,128,0,2147483648:0:0", 14, false},
  };
  for (const LineCase &c : cases)
    expect_line(impl(), c);
}

TEST_P(HitObjectLine, LinesCutByTheEndOfTheBuffer) {
  // Every prefix of these lines ends exactly at the guard page; every implementation agrees with
  // the generic one on each.
  for (const char *line : {"64,192,1000,128,0,12345678:0:0:0:0:", "256,192,1000,1,0,0:0:0:0:",
                           "256,192,1000,8,0,20000000,0:0:0:0:",
                           "100,100,1000,2,0,B|200:200|300:100,12,140.5,2|0,0:0|0:0,0:0"}) {
    std::string text = line;
    for (std::size_t n = 0; n <= text.size(); ++n)
      SectionRun run(impl(), text.substr(0, n));
  }
}

// type and hit sound of each line with the new_combo and combo_skip that the store gives.
TEST_P(HitObjectStore, ComboRules) {
  struct Case {
    const char *lines;
    std::vector<std::pair<bool, int>> combos;
  } cases[] = {
      {"0,0,0,53,0", {{true, 3}}},
      {"0,0,0,49,0", {{true, 0}}},
      {"0,0,0,1,0\n0,0,1,49,0", {{true, 0}, {false, 0}}},
      {"0,0,0,1,0\n0,0,1,117,0", {{true, 0}, {true, 7}}},
      {"0,0,0,8,0,10\n0,0,20,49,0", {{false, 0}, {true, 0}}},
      // only the first circle after a spinner
      {"0,0,0,8,0,10\n0,0,20,1,0\n0,0,30,1,0", {{false, 0}, {true, 0}, {false, 0}}},
      {"0,0,0,12,0,10\n0,0,20,53,0", {{true, 0}, {true, 3}}},
      {"0,0,0,1,0\n0,0,0,124,0,10", {{true, 0}, {true, 0}}},
      {"0,0,0,1,0\n0,0,0,132,0,10\n0,0,20,1,0", {{true, 0}, {false, 0}, {false, 0}}},
      // a rejected line between a spinner and a circle changes nothing
      {"0,0,0,8,0,10\n0,0,0,8,0\n0,0,20,1,0", {{false, 0}, {true, 0}}},
      {"0,0,0,8,0,10\n0,0,20,128,0\n0,0,30,1,0", {{false, 0}, {false, 0}, {false, 0}}},
      // a slider after a spinner starts a combo, and the object after the slider does not
      {"0,0,0,8,0,10\n0,0,10,2,0,L|1:1,1,100\n0,0,20,1,0", {{false, 0}, {true, 0}, {false, 0}}},
      // a rejected slider changes nothing either, though it has begun its record in the next slot
      {"0,0,0,8,0,10\n0,0,10,6,0,X|1:1,1,100\n0,0,20,1,0", {{false, 0}, {true, 0}}},
      {"0,0,0,1,0\n0,0,10,118,0,L|1:1,9001,100\n0,0,20,1,0", {{true, 0}, {false, 0}}},
      {"0,0,0,1,0\n0,0,10,118,0,L|1:1,9001,100\n0,0,20,8,0,30", {{true, 0}, {false, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    SectionRun run(impl(), c.lines);
    ASSERT_EQ(run.object_count(), c.combos.size());
    for (std::size_t i = 0; i < c.combos.size(); ++i) {
      EXPECT_EQ(run.object(i).new_combo, c.combos[i].first) << i;
      EXPECT_EQ(run.object(i).combo_skip, c.combos[i].second) << i;
      EXPECT_EQ(run.object(i).slider_index, (run.object(i).type & 2) != 0 ? 0 : -1) << i;
    }
  }
}

TEST_P(HitObjectStore, FieldsOfAFirstCircle) {
  SectionRun run(impl(), "1,999,1234,101,47");
  ASSERT_EQ(run.object_count(), 1u);
  const HitObject &o = run.object(0);
  EXPECT_EQ(o.type, 101u);
  EXPECT_EQ(o.hit_sound, 47u);
  EXPECT_TRUE(o.new_combo);
  EXPECT_EQ(o.combo_skip, 6);
  EXPECT_EQ(o.slider_index, -1);
  EXPECT_EQ(o.hit_sample.length, 0u);

  SectionRun negative(impl(), "0,0,0,-2147483647,-5");
  ASSERT_EQ(negative.object_count(), 1u);
  EXPECT_EQ(negative.object(0).type, 0x80000001u);
  EXPECT_EQ(negative.object(0).hit_sound, 0xFFFFFFFBu);
}

// A record stored field by field could leave the two padding bytes after combo_skip as the host
// had them on one path and zero them on another: the host's array starts filled with 0xA5 here.
TEST_P(HitObjectStore, PaddingIsZeroOnEveryPath) {
  const vesk::test::GuardedBuffer lines(
      "256,192,1000,1,0,0:0:0:0:\n"   // circle, fast path
      "0256,192,1000,1,0,0:0:0:0:\n"  // the same, general reader
      "256,192,1000,5,0\n"            // circle without a sample
      "1,2,3,2,0,L|1:1,1,100\n"       // slider, fast path
      "1,2,3,2,0,Z|1:1,1,100\n"       // rejected slider: its slot is reused
      "01,2,3,2,0,L|1:1,1,100\n"      // slider, general reader
      "1,2,3,6,0,L|1.5:1,1,100\n"     // fractional slider
      "256,192,1000,12,0,2000\n"      // spinner
      "1,2,3,128,0,500:0:0:0:0:\n"    // hold note
      "1.5,2,3,1,0\n"                 // circle with a fractional coordinate
      "1,2,3,2,0,B|1:1|L|2:2,1,100\n" // curve change: segments from version 128, else rejected
      "1,2,3,2,0,B|1.5:1|P|2:2,1,100\n");
  for (std::int32_t version : {3, 14, 128}) {
    SCOPED_TRACE(version);
    vesk::test::HitObjectHost host(version);
    vesk::test::fill_with_pattern(host.objects);
    vesk::test::fill_with_pattern(host.sliders);
    vesk::test::fill_with_pattern(host.segments);
    vesk::test::parse_section(impl(), host, lines);
    const bool segments = version >= 128;
    ASSERT_EQ(host.counts.hit_objects, segments ? 11u : 9u);
    vesk::test::expect_zero_bytes(host.objects, host.counts.hit_objects,
                                  offsetof(HitObject, combo_skip) + 1,
                                  offsetof(HitObject, hit_sample), "object");
    // The slider records' padding after the curve letter too.
    ASSERT_EQ(host.counts.sliders, segments ? 5u : 3u);
    vesk::test::expect_zero_bytes(host.sliders, host.counts.sliders,
                                  offsetof(SliderRecord, curve_type) + 1,
                                  offsetof(SliderRecord, pixel_length), "slider");
    // And the segments' padding after the curve letter and after has_degree.
    ASSERT_EQ(host.counts.slider_segments, segments ? 4u : 0u);
    vesk::test::expect_zero_bytes(host.segments, host.counts.slider_segments,
                                  offsetof(PathSegment, curve_type) + 1,
                                  offsetof(PathSegment, degree), "segment");
    vesk::test::expect_zero_bytes(host.segments, host.counts.slider_segments,
                                  offsetof(PathSegment, has_degree) + 1,
                                  offsetof(PathSegment, first_point), "segment");
  }
}

TEST_P(HitObjectSection, LineClassesAndTheNextHeader) {
  struct Case {
    std::string text;
    std::size_t stored;
    std::int32_t rejected;
    std::int32_t read;
    std::size_t returned; // offset of the returned position; npos for the end
  } cases[] = {
      {"1,2,3,1,0\n[Colours]\n4,5,6,1,0", 1, 0, 1, 10},
      {"1,2,3,1,0\r\n[Colours]  \t\r\n4,5,6,1,0", 1, 0, 1, 11},
      {"1,2,3,1,0\n[Colours\n [Colours]\n[]x\n4,5,6,1,0", 2, 3, 2, std::string::npos},
      {"\n\r\n\r  \t\n// note\n  // note\n1,2,3,1,0\n", 1, 0, 1, std::string::npos},
      {"1,2,3,1,0\n[]", 1, 0, 1, 10},
      {"[HitObjects]", 0, 0, 0, 0},
      {"", 0, 0, 0, std::string::npos},
      {"1,2,3,1,0\n/ note\n", 1, 1, 1, std::string::npos},
      {std::string("1,2,3,1,0\0\n", 11), 0, 1, 0, std::string::npos},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SectionRun run(impl(), c.text);
    EXPECT_EQ(run.object_count(), c.stored);
    EXPECT_EQ(run.rejected(), c.rejected);
    EXPECT_EQ(run.read_lines(), c.read);
    const char *expected =
        c.returned == std::string::npos ? run.buf.end() : run.buf.data() + c.returned;
    EXPECT_EQ(run.primary.returned, expected);
  }
}

TEST_P(HitObjectSection, TerminatorsGiveTheSameRecords) {
  const char *lines[] = {"256,192,1000,1,0", "300,100,2000,12,0,3000",
                         "64,192,4000,128,0,4500:0:0:0:0:", "1.5,2,5000,5,0,0:0"};
  std::string text[3];
  for (const char *terminator : {"\n", "\r", "\r\n"})
    for (const char *line : lines)
      text[std::string(terminator).size() == 2 ? 2 : terminator[0] == '\r'] +=
          std::string(line) + terminator;
  SectionRun lf(impl(), text[0]), cr(impl(), text[1]), crlf(impl(), text[2]);
  ASSERT_EQ(lf.object_count(), 4u);
  for (const SectionRun *run : {&cr, &crlf}) {
    ASSERT_EQ(run->object_count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      const HitObject &a = lf.object(i), &b = run->object(i);
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.start_time == b.start_time &&
                  a.end_time == b.end_time && a.type == b.type && a.new_combo == b.new_combo &&
                  span_text(a.hit_sample) == span_text(b.hit_sample))
          << i;
    }
  }
}

TEST_P(HitObjectSection, PathCountersAddToTheHostsTotals) {
  SectionRun run(impl(), " 1,2,3,1,0\n1, 2,3,1,0\n1,2,3,1,0 \n1,2,3,1,0\n1,2,3,0,0\nx");
  EXPECT_EQ(run.object_count(), 4u);
  EXPECT_EQ(run.read_lines(), 5); // the last line has no readable leading fields
  EXPECT_EQ(run.rejected(), 2);
  EXPECT_GE(run.primary.record.slow_path_hit_object_count, 3);
  EXPECT_EQ(run.reference.record.fast_path_hit_object_count +
                run.reference.record.slow_path_hit_object_count,
            5);

  // counters are only added to
  vesk::test::GuardedBuffer buf("1,2,3,0,0\n1,2,3,1,0");
  vesk::test::HitObjectHost host(14);
  host.record.invalid_value_count = 10;
  host.record.slow_path_hit_object_count = 100;
  host.record.fast_path_hit_object_count = 100;
  vesk::test::parse_section(impl(), host, buf);
  EXPECT_EQ(host.record.invalid_value_count, 11);
  EXPECT_EQ(host.record.slow_path_hit_object_count + host.record.fast_path_hit_object_count, 202);
}

// A second [HitObjects] section appends and continues the combo rules of the first.
TEST_P(HitObjectSection, SecondSectionContinuesTheFirst) {
  struct Case {
    const char *first;
    bool new_combo;
  } cases[] = {
      {"0,0,0,1,0\n0,0,5,12,0,10", true},
      {"0,0,0,8,0,10\n0,0,20,1,0", false},
      {"0,0,0,8,0,10\n0,0,20,8,0", true}, // the rejected line leaves the spinner last
      {"0,0,0,9,0", false},               // circle bit first: a circle, not a spinner
      {"0,0,0,10,0,B,1", false},
      {"0,0,0,8,0", true}, // nothing stored: the next object is the array's first
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.first);
    std::string text = std::string(c.first) + "\n[HitObjects]\n0,0,100,49,0\n";
    vesk::test::GuardedBuffer buf(text);
    vesk::test::HitObjectHost primary(14);
    vesk::test::HitObjectHost expected(14);
    vesk::test::parse_section(impl(), primary, buf);
    vesk::test::parse_section(reference(), expected, buf);
    ASSERT_EQ(primary.returned, buf.data() + std::string(c.first).size() + 1);
    const char *second = primary.returned + 13;
    vesk::test::parse_section(impl(), primary, buf, second);
    vesk::test::parse_section(reference(), expected, buf, second);
    vesk::test::expect_same_result(primary, expected);
    const HitObject &last = primary.objects[primary.counts.hit_objects - 1];
    EXPECT_EQ(last.start_time, 100.0);
    EXPECT_EQ(last.new_combo, c.new_combo);
    EXPECT_EQ(last.combo_skip, 0);
  }
}

TEST_P(HitObjectSection, FullArrayRejectsAndWritesNothingBeyond) {
  SectionRun run(impl(),
                 "1,2,3,1,0\n4,5,6,2,0,L|1:1,1,100\n7,8,9,1,0\n10,11,12,2,0,B|3:3|4:4,1,10\n", 14,
                 hit_object_capacities(2));
  EXPECT_EQ(run.object_count(), 2u);
  EXPECT_EQ(run.rejected(), 2);
  EXPECT_EQ(run.read_lines(), 4);
  // the rejected slider gives back what it took
  EXPECT_EQ(run.primary.counts.sliders, 1u);
  EXPECT_EQ(run.primary.counts.slider_points, 1u);

  // A slider rejected in the last free slot leaves it to the next object.
  SectionRun last(impl(), "1,2,3,1,0\n4,5,6,2,0,X|1:1,1,100\n7,8,9,1,0\n10,11,12,1,0", 14,
                  hit_object_capacities(2));
  ASSERT_EQ(last.object_count(), 2u);
  EXPECT_EQ(last.rejected(), 2);
  EXPECT_EQ(last.object(1).x, 7.0f);
  EXPECT_EQ(last.object(1).end_time, 9.0);
  EXPECT_EQ(last.object(1).slider_index, -1);

  SectionRun empty(impl(), "1,2,3,1,0\n 1,2,3,1,0", 14, hit_object_capacities(0));
  EXPECT_EQ(empty.object_count(), 0u);
  EXPECT_EQ(empty.rejected(), 2);
}

} // namespace

namespace {

// Typical lines go through the fast path, lines with other leading forms through the general
// reader, in every implementation alike: the records and both counters are the same.
TEST_P(HitObjectSection, FastAndGeneralPathCounters) {
  SectionRun run(impl(), "256,192,1000,1,0\n 256 , 192 , 1000 , 1 , 0\n256,192,1000,1,0,0:0:0:0:\n"
                         "256,192,1000,8,0\n1000,0,0,1,0\n");
  ASSERT_EQ(run.object_count(), 4u);
  EXPECT_EQ(run.rejected(), 1);
  EXPECT_EQ(run.primary.record.fast_path_hit_object_count, 3);
  EXPECT_EQ(run.primary.record.slow_path_hit_object_count, 2);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(run.object(i).x, run.object(0).x);
    EXPECT_EQ(run.object(i).start_time, run.object(0).start_time);
  }
  EXPECT_EQ(span_text(run.object(2).hit_sample), "0:0:0:0:");
}

// Generated sections of many line forms, each cut at every few bytes by the end of the buffer:
// every implementation stores the generic one's elements and counts the same lines on each path.
TEST_P(HitObjectSection, AgreesWithTheGenericImplementationOnGeneratedSections) {
  const std::vector<std::string> coordinates = {"256",    "0",      "-12", "1.5", " 7 ",
                                                "131072", "131073", "999", "12",  "-0.5"};
  const std::vector<std::string> times = {"1000",   "12345", "123456", "2147483647", "2147483648",
                                          "1000.5", "-5",    " 3 ",    "7",          "99999999"};
  // types by kind: circle, slider, spinner, hold note, none
  const std::vector<std::vector<std::string>> types = {
      {"1", "5", "53", "101", "1.0"}, {"2", "6", "38"}, {"8", "12"}, {"128"}, {"0", "4"}};
  const std::vector<std::string> sounds = {"0", "2", "10", "99", "100", "-1", " 4"};
  const std::vector<std::vector<std::string>> extras = {
      {"", ",", ",0:0:0:0:", ",1:2", ",x", ",0:0:0:0:,x", ",0:0:0:0:x", ",1:2:3:4:a.wav"},
      {",B|1:1|2:2,1,100", ",L|100:200|L|3:3,2,100.25,2|0,0:0|0:0,0:0", ",P|1.5:2|3:4,12,7",
       ",B3|1:1,1234567,1", ",C|1:1,1,131072.5", ",B|1:1,01,0000000001.00000000001,,,",
       ",B|0:0,9001,1", ",B|12:34|5678:1|9:9|1:23,99,12.5,0|0|0,1:0|0:0|0:0,1:0",
       ",B|12:34|B2|-5:1,7,12345678.5", ",B|1:1,3,1.5e2", ",B|1:1| 2:2,3,123.0000000000001",
       ",L|1:1,3,0.5,,0:0|0:0|0:0|x"},
      {",3000", ",500,0:0:0:0:", ",3000 ,1:2:3:4:a", "", ",x", ",1e3"},
      {",1500:0:0:0:0:", ",12345678", ",123456789:0:0", ",1500,abc", ",1500;0", ",1500.5:0:0", ",",
       "", ",99999999,", ",00000001:1:1"},
      {""}};
  const char *terminators[] = {"\n", "\r\n", "\r"};
  std::mt19937 random(99);
  auto pick = [&](const std::vector<std::string> &list) { return list[random() % list.size()]; };
  for (std::int32_t version : {4, 14, 128}) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      std::size_t kind = random() % types.size();
      std::size_t extras_kind = random() % 5 == 0 ? random() % extras.size() : kind;
      text += pick(coordinates) + "," + pick(coordinates) + "," + pick(times) + "," +
              pick(types[kind]) + "," + pick(sounds) + pick(extras[extras_kind]) +
              terminators[random() % 3];
    }
    const Capacities large = hit_object_capacities(1000, 1000, 1000, 2000);
    for (std::size_t cut = text.size(); cut > text.size() - 200; cut -= 7)
      SectionRun run(impl(), text.substr(0, cut), version, large);
    SectionRun run(impl(), text, version, large);
    EXPECT_GT(run.object_count(), 60u);
    EXPECT_GT(run.primary.counts.sliders, 10u);
    EXPECT_GT(run.primary.record.fast_path_hit_object_count, 10);
  }
}

// Lines of every length from one to a few 32-byte blocks, with each terminator, the buffer cut
// at every byte near its end: the line ends are found across whole blocks and the last part of
// the buffer alike.
TEST_P(HitObjectSection, LongLinesAgreeAtEveryCut) {
  const char *terminators[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (std::size_t pad = 0; pad < 110; ++pad) {
    std::string name(pad, 'a');
    if (pad % 9 == 4)
      name[pad / 2] = ',';
    text += "64,64," + std::to_string(1000 + pad) + ",1,0,1:2:0:70:" + name + terminators[pad % 3];
    if (pad % 5 == 0)
      text += terminators[(pad / 5) % 3];
  }
  Capacities large{1000, 1000, 1000, 2000};
  for (std::size_t cut = 1; cut < text.size(); cut += cut + 300 < text.size() ? 11 : 1)
    SectionRun run(impl(), text.substr(0, cut), 14, large);
  SectionRun run(impl(), text, 14, large);
  EXPECT_EQ(run.object_count(), 110u);
}

// Lines of every length up to past the first 32-byte block and two 64-byte steps after it,
// each followed by a run of one to three CR and LF bytes in every order (empty lines) and a
// circle, the buffer cut at every byte from the run on: whether the run ends inside the block
// or step of the line's end, at its edge or at the buffer's end, the next line starts where the
// generic reader finds it, and a line cut short by the buffer is read to its last byte only.
TEST_P(HitObjectSection, RunsOfEmptyLinesAgreeAtEveryCut) {
  const std::string long_line = "64,64,1000,1,0,1:2:0:70:" + std::string(150, 'a');
  const std::vector<std::string> runs = vesk::test::terminator_runs(3);
  for (std::size_t length = 1; length <= 170; ++length) {
    for (const std::string &run : runs) {
      const std::string text = long_line.substr(0, length) + run + "5,6,7,1,0\r\n";
      for (std::size_t cut = length; cut <= length + run.size() + 2; ++cut)
        SectionRun cut_run(impl(), text.substr(0, cut));
      SectionRun whole(impl(), text);
      ASSERT_GE(whole.object_count(), 1u) << text;
      EXPECT_EQ(whole.object(whole.object_count() - 1).x, 5.0f) << text;
    }
  }
  // Runs that open the section, of up to 70 bytes, and end before a circle or the buffer.
  std::string opening;
  for (std::size_t i = 0; i < 70; ++i)
    opening += "\r\n\n\r\r"[i % 5];
  for (std::size_t length = 1; length <= opening.size(); ++length) {
    SectionRun cut(impl(), opening.substr(0, length));
    SectionRun run(impl(), opening.substr(0, length) + "5,6,7,1,0");
    ASSERT_EQ(run.object_count(), 1u) << length;
  }
}

// Spinner and hold-note end times of 1 to 9 digits, bare or signed, ended by every kind of
// byte and followed by samples of each kind, placed so that the end time and its sample fall on
// both sides of the first 32 bytes, the line cut at every byte from the end time on, at the
// buffer's end and followed by another line (where the readers of the masks may load past it):
// every implementation agrees with the generic one's general readers, counters included.
TEST_P(HitObjectSection, EndTimesAgreeAtEveryCut) {
  const std::string heads[] = {"1,2,3,", "256,192,12345,", "999,999,2147483647,"};
  const std::string kinds[] = {"8,0,", "12,2,", "128,0,", "128,10,", "129,0,"};
  const std::string signs[] = {"", "-", "+"};
  const std::string tails[] = {"",
                               ",",
                               ":",
                               ",0:0:0:0:",
                               ":0:0:0:0:",
                               ":1:2:3:4:a.wav",
                               ",1:2:3:4:a,b",
                               ":0:0:0:0:,x",
                               ",12:345:6789:1:",
                               "x",
                               ".5:0:0:0:0:",
                               " :0:0",
                               ":1:2::4:",
                               ",123456789:2:3:4:",
                               ":1:2:0:70:",
                               ",1:2:0:70:,",
                               ":0:0:0:0:a-sample-name-that-runs-past-the-block.wav",
                               ",0:0:0:0:a-sample-name-that-runs-past-the-block.wav"};
  const std::string digits = "907856341";
  for (const std::string &head : heads)
    for (const std::string &kind : kinds)
      for (const std::string &sign : signs)
        for (std::size_t n = 1; n <= digits.size(); ++n)
          for (const std::string &tail : tails) {
            const std::string line = head + kind + sign + digits.substr(0, n) + tail;
            const std::size_t field = head.size() + kind.size();
            for (std::size_t cut = field; cut <= line.size(); ++cut) {
              SectionRun run(impl(), line.substr(0, cut), cut % 2 ? 14 : 4);
              SectionRun followed(impl(),
                                  line.substr(0, cut) + (cut % 3 ? "\n" : "\r\n") +
                                      "256,192,1000,1,0,0:0:0:0:after.wav\n",
                                  cut % 2 ? 14 : 4);
              if (HasFailure()) {
                ADD_FAILURE() << "line '" << line.substr(0, cut) << "'";
                return;
              }
            }
          }
}

} // namespace

namespace {

// Through the whole parse: the version line sets the time offset and the truncation rule, a
// second [HitObjects] section appends, and the counts end in the slots.
TEST_P(HitObjectsInFile, TwoSectionsThroughTheDriver) {
  const std::string text = "qel file format v4\r\n[HitObjects]\r\n1.5,2,100,1,0\r\n"
                           "0,0,200,12,0,300\r\n[General]\r\nMode: 0\r\n[HitObjects]\r\n"
                           "5,5,400,2,0,B|1:1|2:2,1,10\r\n7,7,500,1,0\r\nbad\r\n";
  vesk::test::GuardedBuffer buf(text);
  std::vector<HitObject> objects(8);
  std::vector<SliderRecord> sliders(8);
  std::vector<PathSegment> segments(8);
  std::vector<PathPoint> points(8);
  BeatmapRecord record{};
  record.hit_objects = {objects.data(), objects.size()};
  record.sliders = {sliders.data(), sliders.size()};
  record.slider_segments = {segments.data(), segments.size()};
  record.slider_points = {points.data(), points.size()};
  impl().parse_beatmap(buf.data(), buf.size(), &record, VESK_SECTION_ALL);
  EXPECT_EQ(record.format_version, 4);
  ASSERT_EQ(record.hit_objects.count, 4u);
  EXPECT_EQ(record.sliders.count, 1u);
  EXPECT_EQ(record.slider_segments.count, 0u);
  EXPECT_EQ(record.slider_points.count, 2u);
  EXPECT_EQ(record.invalid_value_count, 1);
  EXPECT_EQ(objects[0].x, 1.0f);
  EXPECT_EQ(objects[0].start_time, 124.0);
  EXPECT_EQ(objects[1].end_time, 324.0);
  EXPECT_TRUE(objects[2].new_combo); // after the spinner of the first section
  EXPECT_EQ(objects[2].slider_index, 0);
  EXPECT_FALSE(objects[3].new_combo);
}

} // namespace

namespace {

// Valid lines of every kind with one to three bytes inserted, removed or replaced: every
// implementation agrees with the generic one on each, whatever the verdict, counters included.
TEST_P(HitObjectSection, AgreesWithTheGenericImplementationOnMutatedLines) {
  const std::string alphabet = "0123456789,:|.-+ BLe\t";
  const char *seeds[] = {
      "100,100,1000,2,0,B|200:200|300:100,12,140.5,2|0,0:0|0:0,0:0:0:0:",
      "64,192,1000,128,0,12345678:0:0:0:0:",
      "256,192,1000,12,0,20000,0:0:0:0:",
      "1,2,3,1,0,0:0:0:0:",
      "100,100,1000,6,0,B3|1:1|L|2:2|P|3:3,1234567,12345.6789012,1|2|3,0:0|1:1|2:2:0:0:,1:2",
      "999,999,2147483647,128,99,1500.5:0:0",
      "1,1,1,2,0,L|1234:5678|9:9|12:1,7,100.00000000001",
      "202.41,-264.4384,2027,2,0,L|180:269.4629,2,146,0|2|0,0:0|0:0|0:0,0:2:0:0:"};
  std::mt19937 random(11);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string line = seeds[random() % std::size(seeds)];
    for (unsigned edits = 1 + random() % 3; edits > 0; --edits) {
      std::size_t at = random() % (line.size() + 1);
      char byte = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
      case 0:
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), byte);
        break;
      case 1:
        line.erase(at, 1);
        break;
      default:
        if (at < line.size())
          line[at] = byte;
      }
    }
    SectionRun run(impl(), line, random() % 2 ? 14 : 128);
    accepted += static_cast<int>(run.object_count());
    if (HasFailure()) {
      ADD_FAILURE() << "line '" << line << "'";
      return;
    }
  }
  EXPECT_GT(accepted, 300);
}

// A slider whose five leading fields the fast path takes has its record begun in its slot by
// code that every implementation shares, so agreement between implementations cannot show a
// fault there: each such line is also read through its twin, whose x ('000' before it) the fast
// path declines, after every kind of object (a rejected slider's leftovers in the slot included),
// with the slot the last free one, and the general reader's records must be the same: time
// offset, combo, end time, slider index, hit sample, the slider's record and its points.
std::vector<std::string> stored_fields(const vesk::test::HitObjectHost &host) {
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < host.counts.hit_objects; ++i) {
    const HitObject &o = host.objects[i];
    out.push_back(std::to_string(o.x) + ' ' + std::to_string(o.y) + ' ' + std::to_string(o.type) +
                  ' ' + std::to_string(o.hit_sound) + ' ' + std::to_string(o.start_time) + ' ' +
                  std::to_string(o.end_time) + ' ' + std::to_string(o.slider_index) + ' ' +
                  std::to_string(o.new_combo) + ' ' + std::to_string(o.combo_skip) + " '" +
                  span_text(o.hit_sample) + "' " + std::to_string(o.hit_sample.data == nullptr));
  }
  for (std::uint64_t i = 0; i < host.counts.sliders; ++i) {
    const SliderRecord &s = host.sliders[i];
    out.push_back(std::to_string(s.first_point) + ' ' + std::to_string(s.point_count) + ' ' +
                  std::to_string(s.first_segment) + ' ' + std::to_string(s.segment_count) + ' ' +
                  std::to_string(s.repeats) + ' ' + std::to_string(s.curve_type) + ' ' +
                  std::to_string(s.pixel_length) + " '" + span_text(s.edge_sounds) + "' '" +
                  span_text(s.edge_sets) + "'");
  }
  for (std::uint64_t i = 0; i < host.counts.slider_points; ++i)
    out.push_back(std::to_string(host.points[i].x) + ':' + std::to_string(host.points[i].y));
  out.push_back(std::to_string(host.counts.slider_segments) + " segments, " +
                std::to_string(host.record.invalid_value_count) + " rejected, " +
                std::to_string(host.record.fast_path_hit_object_count +
                               host.record.slow_path_hit_object_count) +
                " read");
  return out;
}

TEST_P(HitObjectStore, FastPathSlidersAsTheirGeneralPathTwinsRead) {
  const char *before[] = {
      "",
      "0,0,0,8,0,10\n",
      "0,0,0,1,0\n",
      "0,0,0,12,0,10\n",
      "0,0,0,1,0\n0,0,5,2,0,X|1:1,1,100\n",
      "0,0,0,1,0\n9,9,5,118,3,B|1:1|2:2|3:3,1,100,0|0,0:0|0:0,x\n",
      "0,0,0,2,0,L|7:7,1,10\n",
  };
  const char *sliders[] = {
      "100,100,1000,2,0,L|200:200,1,100",
      "100,100,1000,6,2,B|200:200|300:100,2,140.5,2|0|2,0:0|1:2|3:0,1:2:0:0:",
      "1,2,3,118,0,P|1:2|3:4,1,100,0|0,0:0|0:0,0:0:0:0:file.wav",
      "1,2,3,22,0,L|1.5:2.5,1,100",
      "1,2,3,2,0,B|1:2|L|3:4|5:6,1,100",
      "999,999,2147483647,2,0,L|1:2,1,100",
      "1,2,3,10,0,L|1:1,1,100",
      "1,2,3,130,0,L|1:1,1,-5",
      "1,2,3,2,0,L|1:1,1,100,x",
      "1,2,3,2,0,L|1:1,1,100,0|0,0:0|0:0,1:2",
      "1,2,3,2,0,Z|1:1,1,100",
      "1,2,3,2,0,L|1:1",
      "1,2,3,2,0",
  };
  for (std::int32_t version : {3, 14, 128}) {
    for (const char *head : before) {
      const std::size_t head_lines =
          static_cast<std::size_t>(std::count(head, head + std::strlen(head), '\n'));
      for (const char *slider : sliders) {
        for (const char *after : {"", "\n7,8,9,1,0", "\n7,8,9,12,0,20"}) {
          // Room for everything, the slider's slot the last free one, or no slider record left.
          for (const Capacities &room :
               {hit_object_capacities(), hit_object_capacities(head_lines + 1),
                hit_object_capacities(64, 1, 64, 64)}) {
            const std::string fast = std::string(head) + slider + after;
            const std::string twin = std::string(head) + "000" + slider + after;
            SCOPED_TRACE(fast + " / version " + std::to_string(version));
            SectionRun a(impl(), fast, version, room), b(impl(), twin, version, room);
            EXPECT_EQ(stored_fields(a.primary), stored_fields(b.primary));
            // The fast line is counted on the fast path, its twin on the general one.
            EXPECT_EQ(a.primary.record.fast_path_hit_object_count,
                      b.primary.record.fast_path_hit_object_count + 1);
            if (HasFailure())
              return;
          }
        }
      }
    }
  }
}

// A line whose coordinates have a fraction is read on the vector engines by a lane that takes
// the fields after the coordinates from a window moved to start four bytes before the time.
// Each line here is also read with ".0", ".00" and so on after x and y, which moves the rest of
// the line by every offset the lane takes and beyond (x and y of 9 bytes): the records must be
// the same, the line counted on the general path.
TEST_P(HitObjectStore, DecimalCoordinatesReadAsTheirWholeTwins) {
  const char *coordinates[][2] = {{"100", "100"}, {"7", "384"}, {"65535", "0"}};
  const char *rests[] = {
      ",1000,1,0",
      ",1000,5,2,0:0:0:0:",
      ",1000,1,0,1:2:3:45:",
      ",1000,1,0,123456789:2:3:4:",
      ",1000,1,0,0:0:0:0:sound.wav",
      ",1000,1,0,0:0:0:0:,",
      ",1000,1,0,1:2",
      ",1000,1,0,x",
      ",12345678,17,14,0:0:0:0:",
      ",2147483647,1,0,0:0:0:0:",
      ",2147483648,1,0",
      ",1000,1234,0",
      ",1000,1,123",
      ",1000,2,0,L|200:200,1,100",
      ",1000,6,2,B|200:200|300:100,2,140.5,2|0|2,0:0|1:2|3:0,1:2:0:0:",
      ",1000,2,0,L|1.5:2.5,1,100",
      ",1000,12,0,2000,0:0:0:0:",
      ",1000,128,0,2000:0:0:0:0:",
      ",1000,8,0",
      ",1000,16,0,5",
  };
  // "", ".0", ".00", ...
  const auto fraction = [](unsigned zeros) {
    std::string text(zeros == 0 ? 0 : zeros + 1, '0');
    if (zeros > 0)
      text[0] = '.';
    return text;
  };
  for (std::int32_t version : {3, 14, 128}) {
    for (const auto &xy : coordinates) {
      for (const char *rest : rests) {
        const std::string whole = std::string(xy[0]) + "," + xy[1] + rest;
        SectionRun plain(impl(), whole + "\n0,0,0,1,0", version);
        for (unsigned x_zeros = 0; x_zeros <= 6; ++x_zeros) {
          for (unsigned y_zeros = 0; y_zeros <= 6; ++y_zeros) {
            const std::string twin =
                xy[0] + fraction(x_zeros) + "," + xy[1] + fraction(y_zeros) + rest;
            SCOPED_TRACE(twin + " / version " + std::to_string(version));
            // A circle after the line shows the combo rule went on as after the plain line.
            SectionRun run(impl(), twin + "\n0,0,0,1,0", version);
            EXPECT_EQ(stored_fields(run.primary), stored_fields(plain.primary));
            if (x_zeros + y_zeros > 0) {
              EXPECT_EQ(run.primary.record.fast_path_hit_object_count, 1u);
            }
            if (HasFailure())
              return;
          }
        }
      }
    }
  }
}

// The decimal lane where its window and the host's buffer end: each line with fractional (or
// long) coordinates ends the buffer (with and without a terminator) or has a line after it, finds
// hit_objects full or not, in versions that truncate coordinates and the first that does not;
// circles carry file names of 0 to 40 bytes, so that the line ends at every byte around the end
// of the window moved to the time. The arrays start filled with a pattern, and every stored
// element must equal the generic engine's byte for byte, padding included.
TEST_P(HitObjectStore, DecimalLaneAtBufferEndsWindowEdgesAndFullArrays) {
  const char *coordinates[][2] = {
      {"1.5", "2.25"},
      {"0.9", "511.99"},
      {"12345.67", "0.000001"},
      {"1234567.", "1"},
      {"131072.0", "1.5"},
      {"131072.5", "1.5"},
      {"99999.99", "99999.99"},
      {"100000.5", "7.5"},
      {"1.2345678", "3.5"},
      {"007.50", "0384.0"},
      {"1.5", "."},
      {"1..5", "2"},
      {"1.5", "2."},
      {".5", "2.5"},
      {"1.5", "-2.5"},
      {"1.5", ""},
      {"", "2.5"},
      {"12345678", "1"},
  };
  std::vector<std::string> rests = {
      ",1000,2,0,L|1.5:2|3:4,1,100",
      ",1000,6,0,L|1:2|3:4,2,100,2|0|2,0:0|1:2|3:0,1:2:0:0:",
      ",1000,2,0,B|1.5:2|Z|3:4,1,100",
      ",1000,2,0,B3|1.5:2|3:4|L|5:6,1,100",
      ",1000,12,0,2000",
      ",1000,128,0,2000:0:0:0:0:",
      ",1000,5,2",
      ",1000,2,0,B0|1.5:2,1,100",
      ",1000,2,0,B123456789|1.5:2,1,100",
      ",1000,2,0,B12345678|L|1.5:2|3:4,1,100",
      ",1000,2,0,B3 |1.5:2,1,100",
  };
  // Tails that run a window and more past the path's ',' (a file name after the hit sample).
  const std::string file_name(70, 'n');
  for (const char *path : {"L", "B", "L|1:2", "L|1:2|3:4|5:6|7:8|9:10|11:12|13:14|15:16"})
    for (const char *tail : {",1,100,0|0,0:0|0:0,0:0:0:0:", ",1,100,0|0,0:0|0:0,0:0:", ",2,100"})
      for (const char *after : {"", ",x"})
        rests.push_back(std::string(",1000,2,0,") + path + tail + file_name + after);
  for (unsigned name = 0; name <= 40; ++name)
    rests.push_back(",1000,1,2,0:0:0:0:" + std::string(name, 'a'));
  for (std::int32_t version : {3, 14, 127, 128}) {
    for (const auto &xy : coordinates) {
      for (const std::string &rest : rests) {
        const std::string line = std::string(xy[0]) + "," + xy[1] + rest;
        for (const char *ending : {"", "\r\n", "\n1,1,1,1,0"}) {
          for (bool full : {false, true}) {
            SCOPED_TRACE(line + " / ending " + std::to_string(std::strlen(ending)) +
                         (full ? " / full" : "") + " / version " + std::to_string(version));
            const vesk::test::GuardedBuffer text((full ? "1,1,1,1,0\n" : "") + line + ending);
            const Capacities capacities = hit_object_capacities(full ? 1 : 8, 4, 4, 8);
            vesk::test::HitObjectHost primary(version, capacities);
            vesk::test::HitObjectHost reference(version, capacities);
            for (vesk::test::HitObjectHost *host : {&primary, &reference}) {
              vesk::test::fill_with_pattern(host->objects);
              vesk::test::fill_with_pattern(host->sliders);
              vesk::test::fill_with_pattern(host->segments);
              vesk::test::fill_with_pattern(host->points);
            }
            vesk::test::parse_section(impl(), primary, text);
            vesk::test::parse_section(vesk::generic_implementation(), reference, text);
            vesk::test::expect_same_result(primary, reference);
            const auto same_bytes = [](const auto &a, const auto &b, std::uint64_t count) {
              return std::memcmp(a.data(), b.data(), count * sizeof a[0]) == 0;
            };
            EXPECT_TRUE(same_bytes(primary.objects, reference.objects, primary.counts.hit_objects));
            EXPECT_TRUE(same_bytes(primary.sliders, reference.sliders, primary.counts.sliders));
            EXPECT_TRUE(
                same_bytes(primary.segments, reference.segments, primary.counts.slider_segments));
            EXPECT_TRUE(same_bytes(primary.points, reference.points, primary.counts.slider_points));
            vesk::test::expect_zero_bytes(primary.objects, primary.counts.hit_objects,
                                          offsetof(HitObject, combo_skip) + 1,
                                          offsetof(HitObject, hit_sample), "object");
            if (HasFailure())
              return;
          }
        }
      }
    }
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(HitObjectLine);
VESK_TEST_EVERY_IMPLEMENTATION(HitObjectStore);
VESK_TEST_EVERY_IMPLEMENTATION(HitObjectSection);
VESK_TEST_EVERY_IMPLEMENTATION(HitObjectsInFile);

} // namespace
