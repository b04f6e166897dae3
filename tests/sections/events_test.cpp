/*
 * Tests the [Events] reader through run_section, which runs one section into a ListRun that
 * collects breaks alongside the beatmap record. The cases cover background and video file names,
 * break periods with a time offset, lines counted as ignored, lines skipped silently, the header
 * that ends the section, appending across two sections and a full break array. The EventsWindow
 * tests then run each implementation and the generic reference on the same buffer and compare them
 * with same_results. They use line lengths and line offsets around the 32- and 64-byte windows and
 * a large random mix of lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sections/event_types.h"
#include "sections/list_sections.h"

namespace vesk::test {
namespace {

// Parameterised over Build; parse gives each run its own ListRun with capacity 8 by default.
class EventsTest : public ::testing::TestWithParam<Build> {
protected:
  ListRun parse(const GuardedBuffer &buffer, std::int32_t time_offset = 0,
                std::size_t capacity = 8) {
    ListRun run(capacity);
    run_section(run, Section::events, GetParam(), buffer, time_offset);
    return run;
  }
};

// A zero-length span maps to an empty string without reading its data pointer.
std::string text_of(TextSpan span) {
  return span.length == 0 ? "" : std::string(span.data, span.length);
}

TEST_P(EventsTest, FileNames) {
  // The video field follows the same convention as background, where nullptr means left as it was.
  struct Case {
    const char *text;
    const char *background; // nullptr: left as it was
    const char *video;
  } cases[] = {
      {"0,0,bg.jpg,0,0", "bg.jpg", nullptr},
      {"0,0,\"bg.jpg\",0,0", "bg.jpg", nullptr},
      {"0,0,bg.jpg", "bg.jpg", nullptr},
      {"Video,500,clip.avi", nullptr, "clip.avi"},
      {"1,500,clip.avi", nullptr, "clip.avi"},
      {"0,0,  \"bg.jpg\"  ", "bg.jpg", nullptr},
      {"0,0,\t bg.jpg \t,1", "bg.jpg", nullptr},
      {"0,0,", "", nullptr},
      {"0,0,\"\"", "", nullptr},
      {"0,0,\"", "\"", nullptr},
      {"0,0,\"a", "\"a", nullptr},
      {"0,0,\"a,b.jpg\"", "\"a", nullptr},
      {"0,0,\"a b\\\".png\"", "a b\\\".png", nullptr},
      {"0,0", nullptr, nullptr},
      {"0,", nullptr, nullptr},
      {"0,0\n0,0,x.png", "x.png", nullptr},
      {"0,0,first.png\r\n0,0,second.png", "second.png", nullptr},
      {"0,0,first.png\n0,0", "first.png", nullptr},
      {"1,0,a.avi\nVideo,0,b.avi\n0,0,c.png", "c.png", "b.avi"},
  };
  // The cases show the rules: surrounding whitespace is trimmed, and a pair of quotes is stripped
  // only when both are present. A comma ends the name even inside quotes, so "\"a,b.jpg\"" gives
  // "\"a". A line without a third field changes nothing, and a later line overwrites an earlier
  // one.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer buffer(c.text);
    ListRun run(8);
    // Both file fields start as a span over this local array, so a field that no line writes reads
    // back as "preset".
    const char preset[] = "preset";
    run.record.background_file = {preset, 6};
    run.record.video_file = {preset, 6};
    run_section(run, Section::events, GetParam(), buffer);
    EXPECT_EQ(text_of(run.record.background_file), c.background ? c.background : "preset");
    EXPECT_EQ(text_of(run.record.video_file), c.video ? c.video : "preset");
    // File-name events are neither ignored nor invalid, and they add no break.
    EXPECT_EQ(run.record.ignored_event_count, 0);
    EXPECT_EQ(run.record.invalid_value_count, 0);
    EXPECT_EQ(run.count, 0u);
  }
}

TEST_P(EventsTest, FileNameSpansPointIntoTheBuffer) {
  GuardedBuffer buffer("0,0,\"bg.jpg\"");
  ListRun run = parse(buffer);
  // The opening quote sits at offset 4, so the span starts after it at 5 and covers the 6 bytes of
  // bg.jpg.
  EXPECT_EQ(run.record.background_file.data, buffer.data() + 5);
  EXPECT_EQ(run.record.background_file.length, 6u);
}

TEST_P(EventsTest, Breaks) {
  struct Case {
    const char *text;
    std::int32_t time_offset;
    std::vector<BreakPeriod> breaks;
    std::int32_t invalid;
  } cases[] = {
      {"2,100,200", 0, {{100, 200}}, 0},
      {"2,100,200", 24, {{124, 224}}, 0},
      {"Break,1000.5, 2000.25 ", 0, {{1000.5, 2000.25}}, 0},
      {"2,300,100", 0, {{300, 300}}, 0},
      {"2,300,100", 24, {{324, 324}}, 0},
      {"2, \t100 , 200\t", 0, {{100, 200}}, 0},
      {"2,-2147483647,2147483647", 0, {{-2147483647.0, 2147483647.0}}, 0},
      {"2,1e3,2e3", 0, {{1000, 2000}}, 0},
      {"2,100", 0, {}, 1},
      {"2,100,", 0, {}, 1},
      {"2,100,200,300", 0, {}, 1},
      {"2,100,200,", 0, {}, 1},
      {"2,x,200", 0, {}, 1},
      {"2,,200", 0, {}, 1},
      {"2,100 200", 0, {}, 1},
      {"2,100,3000000000", 0, {}, 1},
      {"2,-2147483648,0", 0, {}, 1},
      {"2,inf,0", 0, {}, 1},
      {"2,0,nan", 0, {}, 1},
      {"2,1e400,0", 0, {}, 1},
      {"2,100,200\n2,x\nBreak,5,6", 0, {{100, 200}, {5, 6}}, 1},
      // Plain times of up to 7 digits, and the forms just beyond them.
      {"2,1234567,7654321", 24, {{1234591, 7654345}}, 0},
      {"Break,0001000,0002000", 0, {{1000, 2000}}, 0},
      {"2,7654321,1", 0, {{7654321, 7654321}}, 0},
      {"2,12345678,1", 0, {{12345678, 12345678}}, 0},
      {"2,1,12345678", 0, {{1, 12345678}}, 0},
      {"2,1234567,1234 ", 0, {{1234567, 1234567}}, 0},
      {"2,123456,\t1234", 0, {{123456, 123456}}, 0},
      {"2,1234 ,123456", 0, {{1234, 123456}}, 0},
      {"2,123456,12a4567", 0, {}, 1},
      {"2,1234x567890", 0, {}, 1},
      {"2,123456 7654321", 0, {}, 1},
      {"2,12345,6789,0", 0, {}, 1},
      {"2,1234567,", 0, {}, 1},
      {"2,,12345678", 0, {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer buffer(c.text);
    ListRun run = parse(buffer, c.time_offset);
    EXPECT_EQ(run.record.invalid_value_count, c.invalid);
    EXPECT_EQ(run.record.ignored_event_count, 0);
    // ASSERT stops the test before the loop below indexes past the stored breaks.
    ASSERT_EQ(run.count, c.breaks.size());
    for (std::size_t i = 0; i < c.breaks.size(); ++i) {
      EXPECT_EQ(run.breaks[i].start_time, c.breaks[i].start_time);
      EXPECT_EQ(run.breaks[i].end_time, c.breaks[i].end_time);
    }
  }
}

TEST_P(EventsTest, IgnoredAndSkippedLines) {
  struct Case {
    const char *text;
    std::int32_t ignored;
  } cases[] = {
      {"Layers,0,0,x.png,320,240", 1}, // type longer than any known one
      {"9,100,255,255,255", 1},
      {"Other,0,0,s.wav", 1},
      {"no comma here", 1},
      {",0,0,bg.jpg", 1}, // empty type
      {"video,0,clip.avi", 1},
      {"\t0,0,bg.jpg", 1}, // the tab is part of the type
      {"0", 1},            // a one-byte type without its comma is no type
      {"2", 1},
      {"1\r\n2\n0", 3},
      {"Break", 1},
      {"B,1,2", 1},
      {"0\n,0,x.png", 2}, // a comma after the line's end does not end its type
      {"0 ,0,bg.jpg", 1},
      {" A,0,0,1000,0,1", 1},
      {"_B,0,0,1000,0,0", 1},
      {"__C,0,0", 1},
      {" // note", 0},
      {"// note", 0},
      {"\t // note", 0},
      {"  \t \v\f", 0},
      {"\n\r\n\r", 0},
      {"/ not a comment", 1},
      {"/", 1},
      {" /x", 1},
      {"  F,0,1,2", 1},
      {" \t F,0", 1},
      {"  // c", 0},
      {"  /x", 1},
      {"  \t", 0},
      {"[x", 1},
      {"\x80,0", 1},
      {" A\n_B\n0,0,x.png\n3,1\n// c", 3},
      {"Sprite,Foreground,Centre,\"a.png\",0,0\n//c\n_M,0,1,2\n \n 0,1\n/", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer buffer(c.text);
    ListRun run = parse(buffer);
    EXPECT_EQ(run.record.ignored_event_count, c.ignored);
    EXPECT_EQ(run.record.invalid_value_count, 0);
    // With no header in any case, the reader must return the buffer's end.
    EXPECT_EQ(run.returned, buffer.end());
  }
}

TEST_P(EventsTest, HeaderEndsTheSection) {
  struct Case {
    const char *text;
    std::size_t header_at; // offset of the returned header; SIZE_MAX for the end
    std::int32_t ignored;
  } cases[] = {
      {"0,0,a.png\n[TimingPoints]\n2,1,2", 10, 0},
      {" A\n_B\n[TimingPoints]\n_C", 6, 2},
      {"Sprite,a\n//c\n[TimingPoints]\n_C", 13, 1},
      {"Sprite,a\n[x\n_B\n[TimingPoints]\nSprite", 15, 3},
      {"[]", 0, 0},
      {"[TimingPoints] \t\r\n", 0, 0},
      {"[TimingPoints\n", SIZE_MAX, 1},
      {" [TimingPoints]", SIZE_MAX, 1},
      {"[Timing] x", SIZE_MAX, 1},
      {"[", SIZE_MAX, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer buffer(c.text);
    ListRun run = parse(buffer);
    // The returned position is the header's '[' itself; "0,0,a.png\n" is 10 bytes in the first
    // case.
    EXPECT_EQ(run.returned, c.header_at == SIZE_MAX ? buffer.end() : buffer.data() + c.header_at);
    EXPECT_EQ(run.record.ignored_event_count, c.ignored);
    EXPECT_EQ(run.count, 0u);
  }
}

TEST_P(EventsTest, SecondSectionAppendsAfterTheFirst) {
  GuardedBuffer first("2,1,2\n2,3,4");
  GuardedBuffer second("Break,5,6");
  ListRun run(8);
  // The second call keeps the count from the first, so its break lands at index 2.
  run_section(run, Section::events, GetParam(), first);
  run_section(run, Section::events, GetParam(), second);
  ASSERT_EQ(run.count, 3u);
  EXPECT_EQ(run.breaks[2].start_time, 5);
  EXPECT_EQ(run.breaks[2].end_time, 6);
}

TEST_P(EventsTest, FullArrayRejectsAndCountsTheBreak) {
  GuardedBuffer buffer("2,1,2\n2,3,4\n2,x,1\n2,5,6");
  ListRun run(8);
  // Lowering the span's count to 1 makes it the capacity, and breaks[1] is set to a sentinel that
  // a write past it would overwrite.
  run.record.breaks.count = 1; // capacity 1; the sentinel behind it must stay untouched
  run.breaks[1] = {-7, -7};
  run_section(run, Section::events, GetParam(), buffer);
  EXPECT_EQ(run.count, 1u);
  EXPECT_EQ(run.breaks[0].start_time, 1);
  EXPECT_EQ(run.breaks[1].start_time, -7);
  // Three: the two valid breaks that no longer fit, plus the malformed "2,x,1".
  EXPECT_EQ(run.record.invalid_value_count, 3);

  ListRun empty(0);
  GuardedBuffer one("2,1,2");
  // With capacity 0 the only break counts as invalid and nothing is stored.
  run_section(empty, Section::events, GetParam(), one);
  EXPECT_EQ(empty.count, 0u);
  EXPECT_EQ(empty.record.invalid_value_count, 1);
}

VESK_TEST_EVERY_IMPLEMENTATION(EventsTest);

TEST(EventTypes, TableLookups) {
  using namespace vesk::generic;
  // Looks a name up in event_types and returns its handler, or nullptr when no entry matches.
  auto handler = [](const char *name) {
    const auto *entry = find_keyword(event_types, name, std::strlen(name));
    return entry ? entry->value : nullptr;
  };
  EXPECT_EQ(handler("0"), &on_background_event);
  EXPECT_EQ(handler("1"), &on_video_event);
  EXPECT_EQ(handler("Video"), &on_video_event);
  EXPECT_EQ(handler("2"), &on_break_event);
  EXPECT_EQ(handler("Break"), &on_break_event);
  // Matching is exact and case-sensitive, and a longer name such as "Videos" does not match.
  EXPECT_EQ(handler("video"), nullptr);
  EXPECT_EQ(handler("BREAK"), nullptr);
  EXPECT_EQ(handler(""), nullptr);
  EXPECT_EQ(handler("3"), nullptr);
  EXPECT_EQ(handler("Videos"), nullptr);
}

// Parameterised over every implementation, with reference() as the generic implementation that
// results are compared against.
class EventsWindow : public EveryImplementation {};

// Line ends are found through a 64-byte window and then 32-byte blocks: lines around those
// sizes, with every terminator and without one at the end of the buffer, split the same way in
// every implementation.
TEST_P(EventsWindow, LineEndsAgreeWithTheGenericImplementation) {
  // Lengths straddle multiples of 32 and 64 so that names end just before, at and just after each
  // block bound.
  for (std::size_t length : {1u, 30u, 31u, 32u, 33u, 62u, 63u, 64u, 65u, 95u, 96u, 97u, 130u}) {
    for (const char *terminator : {"\n", "\r", "\r\n", "\n\r"}) {
      for (bool terminated_at_end : {false, true}) {
        std::string name(length, 'n');
        // Builds four lines: a video line whose name is half the length, a break line, an unknown
        // type Z that counts as ignored, and a background line with the full name.
        std::string text = "1,0," + name.substr(0, length / 2) + terminator + "2,1," +
                           std::to_string(length) + terminator + "Z,0,0," + name + terminator +
                           "0,0," + name + (terminated_at_end ? terminator : "");
        GuardedBuffer buffer(text);
        // Capacity 4 is more than the one break the text holds.
        ListRun tested(4), expected(4);
        run_section(tested, Section::events, &impl(), buffer);
        run_section(expected, Section::events, &reference(), buffer);
        SCOPED_TRACE(text);
        EXPECT_TRUE(same_results(tested, expected));
        EXPECT_EQ(tested.record.background_file.length, length);
        EXPECT_EQ(tested.record.video_file.length, length / 2);
        EXPECT_EQ(tested.record.ignored_event_count, 1);
      }
    }
  }
}

// Random lines made of the event types, fields and separators the event reader tells apart,
// some longer than the first window: every implementation agrees with the generic one.
TEST_P(EventsWindow, RandomLinesAgreeWithTheGenericImplementation) {
  const char *types[] = {"0",  "1",   "2",   "Video",  "Break", "3",  "video", " A",
                         "_B", "\t0", "//",  "Sprite", "/",     " /", "[",     " ",
                         "",   "  A", " \t", "  /",    "  //",  "  ", "   ",   "  \t"};
  const char *fields[] = {"100", " 2.5 ", "-7", "x", "", "\"bg.jpg\"", " a b ", "\"", "1e3", "\t"};
  // A fixed seed keeps the 30000 lines the same on every run.
  std::mt19937_64 random(11);
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    text += types[random() % std::size(types)];
    for (std::size_t k = random() % 5; k > 0; --k)
      text += std::string(",") + fields[random() % std::size(fields)];
    // About one line in twenty gets up to 99 extra bytes, enough to run past the first window.
    if (random() % 20 == 0)
      text += std::string(random() % 100, 'n');
    text += random() % 2 ? "\n" : "\r\n";
  }
  GuardedBuffer buffer(text);
  // Each line yields at most one break, so a capacity of 30000 never fills.
  ListRun tested(30000), expected(30000);
  run_section(tested, Section::events, &impl(), buffer, 24);
  run_section(expected, Section::events, &reference(), buffer, 24);
  EXPECT_TRUE(same_results(tested, expected));
  // The lower bounds make sure the mix exercised stored breaks, ignored lines and invalid values.
  EXPECT_GT(tested.count, 50u);
  EXPECT_GT(tested.record.ignored_event_count, 100);
  EXPECT_GT(tested.record.invalid_value_count, 100);
}

// A storyboard run is walked 64 bytes at a time while a byte follows the window, and its last
// window apart: a line of each kind opening at every offset around those bounds, the buffer
// ending right after it or one line later, counts and reads as in the generic implementation.
TEST_P(EventsWindow, LinesAtWindowBoundsAgreeWithTheGenericImplementation) {
  const char *lines[] = {" F,0,1",        "  F,0,1",   "_M", "__", "// c", "/x",
                         "2,1,2",         "0,0,a.png", " ",  "  ", "S",    " /",
                         "[TimingPoints]"};
  // Offsets 0..140 move the tested line across the first two 64-byte windows and into a third.
  for (std::size_t offset = 0; offset <= 140; ++offset) {
    for (const char *line : lines) {
      // The buffer ends right after the line, after its line end, or after one more line.
      for (const char *after : {"", "\n", "\r\n _S\n"}) {
        // One sprite line fills the bytes before the line (offset 1 leaves an empty line).
        std::string text(offset, 'x');
        if (offset > 0) {
          // With the 'S' first and '\n' last, the filler is a single line of one unknown type.
          text[0] = 'S';
          text[offset - 1] = '\n';
        }
        text += std::string(line) + after;
        GuardedBuffer buffer(text);
        ListRun tested(4), expected(4);
        run_section(tested, Section::events, &impl(), buffer);
        run_section(expected, Section::events, &reference(), buffer);
        SCOPED_TRACE(text);
        EXPECT_TRUE(same_results(tested, expected));
      }
    }
  }
}

// Instantiates the EventsWindow tests once per implementation.
VESK_TEST_EVERY_IMPLEMENTATION(EventsWindow);

} // namespace
} // namespace vesk::test
