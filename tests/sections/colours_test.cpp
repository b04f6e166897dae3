/*
 * Checks how the colours section turns lines of key, colon and three components into packed
 * 0x00RRGGBB words, which lines it skips silently and which it counts as invalid. Each test fills
 * a ListRun through run_section and reads back its count, colours, invalid_value_count and
 * returned pointer. The fixed cases run on every build, a preset count caps how many colours
 * successive sections may append, and random lines check every implementation against the generic
 * reference on one shared buffer.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sections/list_sections.h"

namespace vesk::test {
namespace {

class ColoursTest : public ::testing::TestWithParam<Build> {
protected:
  // The run is returned by value, so each call starts from a fresh ListRun; capacity 8 is more
  // than any fixed case stores.
  ListRun parse(const GuardedBuffer &buffer, std::size_t capacity = 8) {
    ListRun run(capacity);
    run_section(run, Section::colours, GetParam(), buffer);
    return run;
  }
};

TEST_P(ColoursTest, Lines) {
  // invalid is the expected invalid_value_count; an empty colours list with invalid 0 marks a line
  // the reader must skip silently, such as Combo0, Combo9, a lowercase key or an empty key.
  struct Case {
    const char *text;
    std::vector<std::uint32_t> colours;
    std::int32_t invalid;
  } cases[] = {
      {"Combo1 : 255,128,0", {0x00FF8000}, 0},
      {"Combo1:255,128,0", {0x00FF8000}, 0},
      {"\t Combo8\t:\t1,2,3 \t", {0x00010203}, 0},
      {"Combo2 : 0,0,0\nCombo1 : 1,2,3", {0x00000000, 0x00010203}, 0},
      {"Combo1 : 10,20,30\r\nCombo1 : 10,20,30", {0x000A141E, 0x000A141E}, 0},
      {"Combo1 : 255, 128 , 0", {0x00FF8000}, 0},
      {"Combo1 : +255,+0,-0", {0x00FF0000}, 0},
      {"Combo1 : 255,128,0,200", {0x00FF8000}, 0},
      {"Combo1 : 255,128,0,x", {0x00FF8000}, 0},
      {"Combo1 : 255,128,0,", {0x00FF8000}, 0},
      {"Combo1 : 255,128,0 // orange", {0x00FF8000}, 0},
      {"Combo1 : 255,128,0// a/b//c", {0x00FF8000}, 0},
      {"Combo1 : 1,2,3:4", {}, 1}, // the value starts after the first ':'
      {"Combo1 : 255,128,0,200,1", {}, 1},
      {"Combo1 : 255,128,0 /x", {}, 1},
      {"Combo1 : 256,0,0", {}, 1},
      {"Combo1 : -1,0,0", {}, 1},
      {"Combo1 : 255,0", {}, 1},
      {"Combo1 : 255,,0", {}, 1},
      {"Combo1 : 1 2,3,4", {}, 1},
      {"Combo1 : red", {}, 1},
      {"Combo1 :", {}, 1},
      {"Combo1 : 1,2,3\xC2\xA0", {}, 1}, // no Unicode trimming of the value
      {"Combo9 : 1,2,3", {}, 0},
      {"Combo0 : 1,2,3", {}, 0},
      {"combo1 : 1,2,3", {}, 0},
      {"Combo : 1,2,3", {}, 0},
      {"Comb1 : 1,2,3", {}, 0},
      {"Accent : 1,2,3", {}, 0},
      {"SliderTrackOverride : 1,2,3", {}, 0},
      {"Accent : x", {}, 1},
      {"Combo 3 : 1,2,3", {0x00010203}, 0},
      {"Combo+3 : 1,2,3", {0x00010203}, 0},
      {"Combo3x : 1,2,3", {}, 0},
      {"Combo1 1,2,3", {}, 1}, // no ':'
      {":1,2,3", {}, 0},       // a good value under an empty key
      {"/ : 1,2,3", {}, 0},
      {"x //", {}, 1}, // nothing left but "x " without ':'
      {"// Combo1 : 1,2,3", {}, 0},
      {"  // Combo1 : 1,2,3", {}, 0},
      {" \t\v\f\n\r", {}, 0},
  };
  // Each case gets its own buffer and run, so counts never carry over, and the reader must reach
  // the buffer end because no case holds a header.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer buffer(c.text);
    ListRun run = parse(buffer);
    EXPECT_EQ(run.record.invalid_value_count, c.invalid);
    EXPECT_EQ(run.returned, buffer.end());
    ASSERT_EQ(run.count, c.colours.size());
    for (std::size_t i = 0; i < c.colours.size(); ++i)
      EXPECT_EQ(run.colours[i], c.colours[i]);
  }
}

TEST_P(ColoursTest, HeaderEndsTheSection) {
  GuardedBuffer buffer("Combo1 : 1,2,3\n[HitObjects]\nCombo2 : 4,5,6");
  ListRun run = parse(buffer);
  // 15 is the length of "Combo1 : 1,2,3\n", so the returned pointer sits on the '[' and the Combo2
  // line after the header is never read.
  EXPECT_EQ(run.returned, buffer.data() + 15);
  EXPECT_EQ(run.count, 1u);

  // An unclosed bracket and a bracket after a space are not headers: both lines count as invalid
  // and reading runs on to the end.
  GuardedBuffer not_headers("[HitObjects\n [HitObjects]");
  ListRun rest = parse(not_headers);
  EXPECT_EQ(rest.returned, not_headers.end());
  EXPECT_EQ(rest.record.invalid_value_count, 2);
}

TEST_P(ColoursTest, SecondSectionAppendsAndFullArrayRejects) {
  GuardedBuffer first("Combo1 : 1,1,1\nCombo2 : 2,2,2");
  GuardedBuffer second("Combo3 : 3,3,3\nCombo9 : 9,9,9\nCombo4 : 4,4,4");
  ListRun run(8);
  run.record.combo_colours.count = 3; // capacity 3; the sentinel behind it must stay untouched
  run.colours[3] = 0xDEADBEEF;
  // The second run appends behind the first run's two colours, so Combo3 takes index 2 and Combo4
  // finds no room.
  run_section(run, Section::colours, GetParam(), first);
  run_section(run, Section::colours, GetParam(), second);
  EXPECT_EQ(run.count, 3u);
  EXPECT_EQ(run.colours[2], 0x00030303u);
  EXPECT_EQ(run.colours[3], 0xDEADBEEFu);
  EXPECT_EQ(run.record.invalid_value_count, 1); // Combo4 found the array full; Combo9 is ignored
}

VESK_TEST_EVERY_IMPLEMENTATION(ColoursTest);

class ColoursRandom : public EveryImplementation {};

// Random lines made of the keys, separators, components and comments the colour reader tells
// apart: every implementation agrees with the generic one.
TEST_P(ColoursRandom, LinesAgreeWithTheGenericImplementation) {
  const char *keys[] = {"Combo1", "Combo8", " Combo3 ", "\tCombo 4",
                        "Combo9", "Accent", "combo2",   ""};
  const char *colons[] = {":", " : ", "", "::"};
  // Out-of-range, signed, empty and non-numeric components and a slash inside a value give both
  // accepted and rejected shapes.
  const char *components[] = {"255", "0", " 7 ", "-1", "256", "x", "", "+12", "1/2"};
  const char *tails[] = {"", " // c", " /x", "/", "\r"};
  std::mt19937_64 random(5);
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += keys[random() % std::size(keys)];
    text += colons[random() % std::size(colons)];
    // One to five components, with commas only between them, so lines have too few, three, a
    // tolerated fourth, or too many.
    for (std::size_t k = 1 + random() % 5; k > 0; --k)
      text += std::string(components[random() % std::size(components)]) + (k > 1 ? "," : "");
    text += tails[random() % std::size(tails)];
    text += "\n";
  }
  GuardedBuffer buffer(text);
  ListRun tested(20000), expected(20000);
  run_section(tested, Section::colours, &impl(), buffer);
  run_section(expected, Section::colours, &reference(), buffer);
  EXPECT_TRUE(same_results(tested, expected));
  // These lower bounds show the random lines reached both the storing and the rejecting paths, so
  // agreement means something.
  EXPECT_GT(tested.count, 100u);
  EXPECT_GT(tested.record.invalid_value_count, 100);
}

VESK_TEST_EVERY_IMPLEMENTATION(ColoursRandom);

} // namespace
} // namespace vesk::test
