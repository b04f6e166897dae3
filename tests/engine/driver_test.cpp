/*
 * Tests the beatmap parse entry of every available implementation against hand-built inputs: how
 * the preamble's version line is read, what finalisation writes into the record, how the section
 * mask steers the walk, and how the version shifts times. Each test starts from patterned_record,
 * whose bytes outside the fields it sets are all 0x5A, so same_bytes exposes any write that an
 * expectation does not name. parse copies the text into a GuardedBuffer and returns the record by
 * value, so the caller's preset stays intact for the next case. One randomised test takes the
 * generic implementation's output as the reference for all the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

// The default mask of parse, so that every section is read unless a test narrows it.
constexpr std::uint64_t all_sections = VESK_SECTION_ALL;

// Every test runs on each implementation the processor runs.
using Variant = vesk::Implementation;

// A record whose every byte is a recognisable pattern, so that any write shows.
BeatmapRecord patterned_record() {
  BeatmapRecord record;
  // Filling every byte, padding included, means a field the parser writes by mistake no longer
  // matches the pattern under memcmp.
  std::memset(&record, 0x5A, sizeof record);
  // Version 14 is not below 5, so no time offset applies, and a circle size of 4 lies inside the
  // clamp of every mode, so finalisation leaves it alone.
  record.format_version = 14;
  record.mode = 0;
  record.circle_size = 4;
  record.overall_difficulty = 7;
  record.approach_rate = 5;
  // Null data with count 0 gives each array no room, so no element is ever stored through these
  // slots.
  for (ArraySlot *slot : {&record.breaks, &record.combo_colours, &record.timing_points,
                          &record.hit_objects, &record.sliders, &record.slider_segments,
                          &record.slider_points, &record.velocity_presets}) {
    slot->data = nullptr;
    slot->count = 0;
  }
  // Distinct nonzero counters show whether a parse resets them or adds to them rather than leaving
  // them as the host set them.
  record.fast_path_hit_object_count = 11;
  record.slow_path_hit_object_count = 12;
  record.invalid_value_count = 13;
  record.ignored_event_count = 14;
  return record;
}

// The record is taken by value, so each call starts from the same preset; the mask defaults to
// reading every section.
BeatmapRecord parse(const Variant &variant, std::string_view text, BeatmapRecord record,
                    std::uint64_t mask = all_sections) {
  GuardedBuffer buf(text);
  variant.parse_beatmap(buf.data(), buf.size(), &record, mask);
  return record;
}

// This compares raw bytes, so padding and NaN payloads count as well as field values.
bool same_bytes(const BeatmapRecord &a, const BeatmapRecord &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The cases show the rules: digits after "v" are read with an optional sign and saturate to the
// int32 range ("v2147483648" gives INT32_MAX), and reading stops at the first non-digit ("v14abc"
// gives 14). The match is case-sensitive and may start anywhere in a line, even after a byte-order
// mark, but not on a line opened by "//". Only the first occurrence in a line is tried. A later
// line that yields a version replaces an earlier one, until the first line starting with '['.
TEST(FormatVersion, ReadFromThePreamble) {
  const std::string nines(11, '9'), thirty(30, '7');
  constexpr int kept = -77; // the preset: no line yielded a version
  struct Case {
    std::string text;
    int version;
  } cases[] = {
      {"qel file format v14\n", 14},
      {"qel file format v14", 14},
      {"qel file format v-3\r\n", -3},
      {"qel file format v+7", 7},
      {"qel file format v0", 0},
      {"qel file format v-0", 0},
      {"qel file format v007", 7},
      {"qel file format v14abc 9", 14},
      {"qel file format v14.5", 14},
      {"qel file format v", kept},
      {"qel file format v\n5", kept},
      {"qel file format v 14", kept},
      {"qel file format vx14", kept},
      {"qel file format v-", kept},
      {"qel file format v+\n", kept},
      {"qel file format v--3", kept},
      {"qel file format v+-3", kept},
      {"qel file format v" + nines, INT32_MAX},
      {"qel file format v-" + nines, INT32_MIN},
      {"qel file format v" + thirty, INT32_MAX},
      {"qel file format v-" + thirty, INT32_MIN},
      {"qel file format v2147483647", INT32_MAX},
      {"qel file format v2147483648", INT32_MAX},
      {"qel file format v-2147483648", INT32_MIN},
      {"qel file format v-2147483649", INT32_MIN},
      {"qel file format v18446744073709551615", INT32_MAX},
      {"qel file format v-9223372036854775808", INT32_MIN},
      {"QEL FILE FORMAT V14", kept},
      {"qel file format V14", kept},
      {"qel file format", kept},
      {"qel file\nformat v14", kept},
      {"   \tqel file format v14", 14},
      {"intro text qel file format v14", 14},
      {std::string("\0qel file format v9", 19), 9},
      {"qqel file format v14", 14},
      {"qel file format qel file format v12", 12},
      {"qel file format vqel file format v12", kept},
      {"qel file format v8 qel file format v12", 8},
      {"// qel file format v14", kept},
      {"  //qel file format v14", kept},
      {"/ qel file format v14", 14},
      {"qel file format v3\nqel file format v14\n", 14},
      {"qel file format v3\r\n\r\n  \nqel file format v\n", 3},
      {"qel file format v3\n[General]\nqel file format v14", 3},
      {"[Unknown]\nqel file format v14", kept},
      {" [Events]\nqel file format v14", 14},
      {"\xEF\xBB\xBFqel file format v14", 14},
      {"\xEF\xBB\xBF\xEF\xBB\xBFqel file format v14", 14},
      {"x\xEF\xBB\xBFqel file format v14", 14},
  };
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (const Case &c : cases) {
      BeatmapRecord preset = patterned_record();
      // -77 is a value no case produces, so a case that yields no version shows the preset
      // untouched.
      preset.format_version = kept;
      BeatmapRecord record = parse(variant, c.text, preset);
      EXPECT_EQ(record.format_version, c.version) << variant.name << ": " << c.text;
    }
  }
}

// A null buffer of size 0 must get only the count resets, plus the three default presets when the
// mask is nonzero. Circle size 50 stays unclamped and approach rate keeps its preset 5 instead of
// taking overall difficulty 7.
TEST(Finalise, EmptyInputWritesOnlyCountsAndPresets) {
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (std::uint64_t mask : {std::uint64_t{0}, all_sections}) {
      double presets[4] = {9, 9, 9, 9};
      BeatmapRecord record = patterned_record();
      record.circle_size = 50; // would be clamped on a non-empty input
      // On entry count is the room in the array (4 here); on return it is how many were stored.
      record.velocity_presets = {presets, 4};
      record.hit_objects.count = 100;
      BeatmapRecord expected = record;
      expected.hit_objects.count = 0;
      expected.velocity_presets.count = mask == 0 ? 0 : 3;
      variant.parse_beatmap(nullptr, 0, &record, mask);
      EXPECT_TRUE(same_bytes(record, expected)) << variant.name;
      // The defaults fill only the first three slots, so presets[3] must keep 9 under either mask.
      EXPECT_EQ(presets[0], mask == 0 ? 9 : 0.75);
      EXPECT_EQ(presets[3], 9);
    }
  }
}

// A file that holds no section still finalises the record, whatever precedes its end.
TEST(Finalise, InputWithoutSectionsIsFinalised) {
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    // None of these texts holds a recognised section header, yet all are non-empty, so full
    // finalisation runs.
    for (std::string_view text : {"\xEF\xBB\xBF", "qel file format v14\n", "\n", "[]"}) {
      BeatmapRecord preset = patterned_record();
      preset.circle_size = 12;
      preset.breaks.count = 100;
      preset.velocity_presets.count = 2;
      BeatmapRecord expected = preset;
      // Approach rate copies overall difficulty 7, and mode 0 clamps circle size 12 down to 10.
      expected.approach_rate = 7;
      expected.circle_size = 10;
      expected.breaks.count = 0;
      // A room of 2 is below the three that the defaults need, so no preset is written and the
      // count ends at 0.
      expected.velocity_presets.count = 0;
      BeatmapRecord record = parse(variant, text, preset);
      EXPECT_TRUE(same_bytes(record, expected)) << variant.name << ": " << text;
    }
  }
}

// In this table, mode 3 clamps to [1, 18] and modes 0, 1, 2 and 4 to [0, 10]. -0.0 in mode 3
// becomes 1, infinities take the nearer bound, and NaN passes through unchanged.
TEST(Finalise, ClampsCircleSizeByMode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::uint32_t mode;
    double size, clamped;
  } cases[] = {
      {3, 0.5, 1.0}, {3, 20, 18},   {3, 18, 18},   {3, 1, 1},     {3, 7.5, 7.5},
      {3, -0.0, 1},  {0, -1, 0},    {0, 12, 10},   {0, 10, 10},   {0, 3.5, 3.5},
      {1, 15, 10},   {2, 0.5, 0.5}, {4, 20, 10},   {0, -inf, 0},  {0, inf, 10},
      {3, -inf, 1},  {3, inf, 18},  {0, nan, nan}, {3, nan, nan},
  };
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (const Case &c : cases) {
      BeatmapRecord preset = patterned_record();
      preset.mode = c.mode;
      preset.circle_size = c.size;
      double result = parse(variant, "qel file format v14\n", preset).circle_size;
      if (std::isnan(c.clamped))
        EXPECT_TRUE(std::isnan(result)) << c.mode << ' ' << c.size;
      else
        EXPECT_EQ(result, c.clamped) << c.mode << ' ' << c.size;
    }
    BeatmapRecord preset = patterned_record();
    preset.circle_size = -0.0;
    // In mode 0, -0.0 must keep its sign bit, so the lower bound of 0 must not replace it with
    // +0.0.
    EXPECT_TRUE(std::signbit(parse(variant, "\n", preset).circle_size)) << "-0.0 stays -0.0";
  }
}

TEST(Finalise, ApproachRateFollowsOverallDifficulty) {
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    BeatmapRecord preset = patterned_record();
    preset.approach_rate = 5;
    preset.overall_difficulty = 8;
    // A non-empty input copies overall difficulty into approach rate; an empty one keeps the
    // preset 5; "x" under mask 0 still copies it, so the mask does not gate this step.
    EXPECT_EQ(parse(variant, "qel file format v14\n", preset).approach_rate, 8);
    EXPECT_EQ(parse(variant, "", preset).approach_rate, 5);
    EXPECT_EQ(parse(variant, "x", preset, 0).approach_rate, 8);
  }
}

// The defaults 0.75, 1.0 and 1.5 are written only when the mask holds the editor bit and the room
// is at least three. A room of 5 still gets exactly three, and slots past the third keep their 9.
TEST(Finalise, DefaultVelocityPresetsNeedEditorAndRoomForThree) {
  struct Case {
    std::uint64_t mask, capacity, count;
  } cases[] = {
      {all_sections, 3, 3},
      {VESK_SECTION_EDITOR, 5, 3},
      {all_sections, 2, 0},
      {all_sections, 0, 0},
      {all_sections & ~VESK_SECTION_EDITOR, 8, 0},
  };
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (const Case &c : cases) {
      double presets[8] = {9, 9, 9, 9, 9, 9, 9, 9};
      BeatmapRecord preset = patterned_record();
      preset.velocity_presets = {presets, c.capacity};
      BeatmapRecord record = parse(variant, "qel file format v14\n[Editor]\n", preset, c.mask);
      EXPECT_EQ(record.velocity_presets.count, c.count) << c.mask << ' ' << c.capacity;
      const double expected[8] = {0.75, 1.0, 1.5, 9, 9, 9, 9, 9};
      for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(presets[i], c.count == 3 ? expected[i] : 9) << i;
    }
  }
}

// Array slots of sections that were not read end with count 0; nothing else is touched, the
// reserved bytes and the host's running counters included.
TEST(Finalise, WritesAllCountsAndNothingElse) {
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    // Under each of these masks neither the Mode setting nor the hit object is stored, as the
    // expected record shows: only counts and approach rate change.
    for (std::uint64_t mask : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0} << 10}) {
      BeatmapRecord preset = patterned_record();
      for (ArraySlot *slot : {&preset.breaks, &preset.combo_colours, &preset.timing_points,
                              &preset.hit_objects, &preset.sliders, &preset.slider_segments,
                              &preset.slider_points, &preset.velocity_presets})
        slot->count = 100;
      BeatmapRecord expected = preset;
      for (ArraySlot *slot : {&expected.breaks, &expected.combo_colours, &expected.timing_points,
                              &expected.hit_objects, &expected.sliders, &expected.slider_segments,
                              &expected.slider_points, &expected.velocity_presets})
        slot->count = 0;
      // Approach rate is the one field besides the counts that changes, because the input is
      // non-empty.
      expected.approach_rate = expected.overall_difficulty;
      BeatmapRecord record =
          parse(variant, "qel file format v14\n[General]\nMode: 3\n[HitObjects]\n1,2,3,1,0\n",
                preset, mask);
      EXPECT_TRUE(same_bytes(record, expected)) << variant.name << " mask " << mask;
    }
  }
}

// Files built from headers, preamble lines and content in random order: every implementation
// must leave the record byte for byte as the generic one does, and none may read past the end of
// the buffer.
TEST(Driver, ImplementationsAgreeOnGeneratedFiles) {
  static const char *const pieces[] = {
      "qel file format v14\n",
      "qel file format v4\r\n",
      "[General]\n",
      "[Editor]\r\n",
      "[Metadata]",
      "[Difficulty]\n",
      "[Events]\n",
      "[TimingPoints]\n",
      "[Colours]\n",
      "[HitObjects]\n",
      "[general]\n",
      "[Other]  \n",
      "[]\n",
      " [General]\n",
      "a:b\n",
      "// c\n",
      "\n",
      "\r",
      "x[",
      "\xEF\xBB\xBF",
  };
  // A fixed seed makes every failing text reproducible; the text is printed with the failure.
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 1000; ++round) {
    std::string text;
    // Between 0 and 11 pieces, so empty texts occur as well.
    for (std::size_t n = rng() % 12; n > 0; --n)
      text += pieces[pick(rng)];
    // Only bits 1 to 9 can be set; bit 0 and every bit above 9 are always clear.
    std::uint64_t mask = (static_cast<std::uint64_t>(rng()) << 1) & 0x3FE;
    GuardedBuffer buf(text); // one buffer, so that spans into it compare equal
    BeatmapRecord expected = patterned_record();
    // The generic implementation's result is the reference; each implementation then parses the
    // same buffer into a fresh patterned record.
    vesk::generic_implementation().parse_beatmap(buf.data(), buf.size(), &expected, mask);
    for (const Variant *each : vesk::available_implementations()) {
      BeatmapRecord record = patterned_record();
      each->parse_beatmap(buf.data(), buf.size(), &record, mask);
      // ASSERT ends the test at the first disagreement, so one failing text is reported rather
      // than a thousand.
      ASSERT_TRUE(same_bytes(record, expected)) << each->name << ": " << text;
    }
  }
}

TEST(Descriptor, NamesTheParseEntry) {
  for (const Variant *each : vesk::available_implementations()) {
    const EngineDescriptor *descriptor = each->engine_descriptor();
    // Two calls must return the same pointer, and the descriptor's entry must be the very function
    // the implementation exposes.
    EXPECT_EQ(descriptor, each->engine_descriptor());
    EXPECT_EQ(descriptor->abi_version, 1u);
    EXPECT_EQ(descriptor->parse_beatmap, each->parse_beatmap) << each->name;
  }
}

} // namespace

namespace {

// Which sections a mask reads, seen through one setting of [General] and one of [Metadata].
TEST(SectionWalk, MaskDecidesWhatIsReadAndWhereTheParseStops) {
  // "[General] " with a trailing space and "[general]" in lower case are headers that match no
  // known section; "[General]\r\n" is taken as [General].
  const std::string file = "qel file format v14\n"
                           "[Colours]\n"
                           "[General]\nMode: 1\n"
                           "[Metadata]\nCreator:first\n"
                           "[General] \nMode: 2\n"
                           "[general]\nMode: 2\n"
                           "[Unknown]\n"
                           "[General]\r\nMode: 3\n"
                           "[Metadata]\nCreator:second\n";
  constexpr std::uint64_t general = VESK_SECTION_GENERAL, metadata = VESK_SECTION_METADATA,
                          unknown = VESK_SECTION_SKIP_UNKNOWN;
  struct Case {
    std::uint64_t mask;
    std::uint32_t mode;  // 0: the preset
    const char *creator; // "": the preset
  } cases[] = {
      {0, 0, ""},                                  // stops at the first header
      {unknown, 0, ""},                            // stops at the first recognised header
      {general, 1, ""},                            // [Colours] skipped; stops at [Metadata]
      {general | unknown, 1, ""},                  // stops at [Metadata] all the same
      {metadata, 0, "first"},                      // stops at the misspelt [General]
      {general | metadata, 1, "first"},            // likewise
      {general | metadata | unknown, 3, "second"}, // misspelt headers skipped; both read twice
      {general | VESK_SECTION_HIT_OBJECTS, 3, ""}, // still waiting for [HitObjects]
      {~general, 0, "second"},
  };
  GuardedBuffer buf(file); // outlives the spans into it
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (const Case &c : cases) {
      BeatmapRecord record = patterned_record();
      // An empty creator span makes "no Creator line stored" read as "" in the comparison below.
      record.creator = {"", 0};
      variant.parse_beatmap(buf.data(), buf.size(), &record, c.mask);
      EXPECT_EQ(record.mode, c.mode) << variant.name << " mask " << c.mask;
      EXPECT_EQ(std::string(record.creator.data, record.creator.length), c.creator)
          << variant.name << " mask " << c.mask;
    }
  }
}

} // namespace

namespace {

// Files older than version 5 have their times shifted by 24; the preset decides when the file
// names no version.
TEST(SectionWalk, TimeOffsetFollowsTheFormatVersion) {
  // In these cases a version below 5 adds 24 to every time: -9 counts as below 5, and
  // "v2147483648" saturates to INT32_MAX, so it gets no offset. With no usable version line the
  // preset decides, so "v\n" with preset 4 still shifts.
  struct Case {
    const char *preamble;
    std::int32_t preset;
    double offset;
  } cases[] = {
      {"qel file format v4\n", 14, 24},
      {"qel file format v5\n", 3, 0},
      {"qel file format v-9\n", 14, 24},
      {"", 14, 0},
      {"", 4, 24},
      {"qel file format v\n", 4, 24},
      {"qel file format v2147483648\n", 0, 0},
  };
  for (const Variant *each : vesk::available_implementations()) {
    const Variant &variant = *each;
    for (const Case &c : cases) {
      // Two slots each: the break of the first [Events] and the one of the second, and a single
      // timing point.
      BreakPeriod breaks[2] = {};
      TimingPoint points[2] = {};
      BeatmapRecord record = patterned_record();
      record.format_version = c.preset;
      record.breaks = {breaks, 2};
      record.timing_points = {points, 2};
      // The second [Events] ends at the buffer's end without a line end, so its last line is read
      // up to the buffer's edge.
      std::string text = std::string(c.preamble) + "[Events]\n2,100,200\n[TimingPoints]\n" +
                         "1000,500,4,2,0,100,1,0\n[Events]\nBreak,300,400";
      GuardedBuffer buf(text);
      variant.parse_beatmap(buf.data(), buf.size(), &record, all_sections);
      // A count of 2 shows that the second [Events] section appends to the breaks rather than
      // overwriting them.
      ASSERT_EQ(record.breaks.count, 2u) << text;
      ASSERT_EQ(record.timing_points.count, 1u) << text;
      EXPECT_EQ(breaks[0].start_time, 100 + c.offset) << text;
      EXPECT_EQ(breaks[0].end_time, 200 + c.offset) << text;
      EXPECT_EQ(breaks[1].start_time, 300 + c.offset) << text; // the second [Events] appends
      EXPECT_EQ(points[0].time, 1000 + c.offset) << text;
    }
  }
}

} // namespace
