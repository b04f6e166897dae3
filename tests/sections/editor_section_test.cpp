/*
 * Tests read_editor_section in every implementation against one [Editor] section at a time. Each
 * test builds an Editor fixture that holds a record with recognisable preset values, a presets
 * array with two sentinel slots past its capacity, a seen flag and a count. It reads text from a
 * GuardedBuffer and then checks the returned position, the written fields and invalid_value_count.
 * It also checks that no slot past the stored presets changed. A last test pins the key table
 * order and shows that VelocityPresets is not an entry in that table.
 */
#include "sections/editor_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

constexpr double preset_double = 42.5;
constexpr std::int32_t preset_int = 12345;
constexpr double untouched = -999.0; // fills the presets array beyond what a line stores

// The driver's state around one [Editor] section, with a presets array of the given capacity.
struct Editor {
  // The vector gets two more elements than the capacity the record is given, so a write past the
  // capacity lands on a sentinel slot that stored() reports.
  Editor(const vesk::Implementation &implementation, std::size_t capacity)
      : impl(implementation), presets(capacity + 2, untouched) {
    // Presets that no line would produce, so an unchanged field is told apart from a written one.
    record.distance_spacing = record.timeline_zoom = preset_double;
    record.beat_divisor = record.grid_size = preset_int;
    record.velocity_presets = {presets.data(), capacity};
  }

  // Expects the whole text to be consumed, so the text passed here must not contain a section
  // header.
  void read(std::string_view text) {
    GuardedBuffer buf(text);
    // The section writes into the fixture's own seen, record and count, which the tests inspect
    // after the call.
    vesk::EditorContext context{seen, record, count};
    EXPECT_EQ(impl.read_editor_section({buf.data(), buf.end()}, context), buf.end()) << text;
  }

  // The stored presets: count of them, and the array up to the capacity untouched after them.
  std::vector<double> stored() const {
    // The stored count may never exceed the capacity the record's span was given.
    EXPECT_LE(count, record.velocity_presets.count);
    // Walks every slot from count to the end of the vector, the two extra ones included, and each
    // must still hold the sentinel.
    for (std::size_t i = count; i < presets.size(); ++i)
      EXPECT_EQ(presets[i], untouched) << "index " << i;
    return {presets.begin(), presets.begin() + static_cast<std::ptrdiff_t>(count)};
  }

  const vesk::Implementation &impl;
  BeatmapRecord record{};
  std::vector<double> presets; // two extra elements past the capacity
  bool seen = false;
  std::uint64_t count = 0;
};

// Parameterised over every implementation, and impl() is the one under test.
class EditorSection : public vesk::test::EveryImplementation {};

TEST_P(EditorSection, StopsAtTheNextHeader) {
  GuardedBuffer buf("GridSize: 8\n\n[Metadata]\nGridSize: 16\n");
  Editor editor(impl(), 3);
  vesk::EditorContext context{editor.seen, editor.record, editor.count};
  // "GridSize: 8\n" is 12 bytes and the blank line adds 1, so offset 13 is the '[' of the next
  // header, and the GridSize after that header is not applied.
  EXPECT_EQ(impl().read_editor_section({buf.data(), buf.end()}, context), buf.data() + 13);
  EXPECT_EQ(editor.record.grid_size, 8);
}

TEST_P(EditorSection, NumericKeys) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    double R::*real; // one of the two: the field the line writes
    std::int32_t R::*integer;
    // Held as a double so that both integer and real fields compare through one value; invalid is
    // the expected invalid_value_count.
    double expected;
    int invalid;
  } cases[] = {
      {"DistanceSpacing: 1.2", &R::distance_spacing, nullptr, 1.2, 0},
      {"DistanceSpacing: -1", &R::distance_spacing, nullptr, 0.0, 0},
      {"DistanceSpacing: 2147483647", &R::distance_spacing, nullptr, 2147483647.0, 0},
      {"DistanceSpacing: 1e10", &R::distance_spacing, nullptr, preset_double, 1},
      {"DistanceSpacing: inf", &R::distance_spacing, nullptr, preset_double, 1},
      {"DistanceSpacing: 1.2 x", &R::distance_spacing, nullptr, preset_double, 1},
      {"DistanceSpacing:", &R::distance_spacing, nullptr, preset_double, 1},
      {"TimelineZoom: 2.5", &R::timeline_zoom, nullptr, 2.5, 0},
      {"TimelineZoom: -0.5", &R::timeline_zoom, nullptr, 0.0, 0},
      {"TimelineZoom: nan", &R::timeline_zoom, nullptr, preset_double, 1},
      {"BeatDivisor: 4", nullptr, &R::beat_divisor, 4, 0},
      {"BeatDivisor: 2", nullptr, &R::beat_divisor, 2, 0},
      {"BeatDivisor: 1", nullptr, &R::beat_divisor, 1, 0},
      {"BeatDivisor: 0", nullptr, &R::beat_divisor, 1, 0},
      {"BeatDivisor: -5", nullptr, &R::beat_divisor, 1, 0},
      {"BeatDivisor: 64", nullptr, &R::beat_divisor, 64, 0},
      {"BeatDivisor: 100", nullptr, &R::beat_divisor, 64, 0},
      {"BeatDivisor: 1.5", nullptr, &R::beat_divisor, preset_int, 1},
      {"GridSize: -7", nullptr, &R::grid_size, -7, 0},
      {"GridSize: 1000", nullptr, &R::grid_size, 1000, 0},
      {"GridSize: big", nullptr, &R::grid_size, preset_int, 1},
  };
  // Cases show the rules: spacing and zoom clamp values below zero to 0 and reject 1e10, inf, nan,
  // trailing text and empty values; BeatDivisor clamps to 1..64; GridSize keeps any int32 value.
  for (const Case &c : cases) {
    Editor editor(impl(), 3);
    editor.read(c.line);
    // Exactly one of the two member pointers is set, and an integer field is widened to double for
    // the comparison.
    double got = c.real ? editor.record.*c.real : editor.record.*c.integer;
    EXPECT_EQ(got, c.expected) << c.line;
    EXPECT_EQ(editor.record.invalid_value_count, c.invalid) << c.line;
    // Numeric keys never set seen; only a VelocityPresets line does.
    EXPECT_FALSE(editor.seen) << c.line;
  }
}

// Values not above zero become +0, negative zero included.
TEST_P(EditorSection, SpacingAndZoomNeverNegativeZero) {
  // A plain EXPECT_EQ cannot catch -0.0, since it compares equal to 0.0, so the sign bit is
  // checked separately.
  Editor editor(impl(), 3);
  editor.read("DistanceSpacing: -0\nTimelineZoom: -0.0\n");
  EXPECT_EQ(editor.record.distance_spacing, 0.0);
  EXPECT_FALSE(std::signbit(editor.record.distance_spacing));
  EXPECT_FALSE(std::signbit(editor.record.timeline_zoom));
}

// The value is kept as a span into the buffer rather than parsed.
TEST_P(EditorSection, BookmarksAreOneSpan) {
  GuardedBuffer buf("Bookmarks: 100,200,300 \n");
  Editor editor(impl(), 3);
  vesk::EditorContext context{editor.seen, editor.record, editor.count};
  impl().read_editor_section({buf.data(), buf.end()}, context);
  // "Bookmarks: " is 11 bytes, so the span starts there; "100,200,300" is 11 bytes, and the
  // trailing space is trimmed.
  EXPECT_EQ(editor.record.bookmarks.data, buf.data() + 11);
  EXPECT_EQ(editor.record.bookmarks.length, 11u);
}

// Unparsable and empty items, 1e10, inf, nan and "3 4" among them, are skipped without counting.
// NBSP, ideographic space and tab are trimmed. A line with items that still parse after the array
// is full counts once, but "1,2,x," at capacity 2 has none left and counts zero.
TEST_P(EditorSection, VelocityPresets) {
  struct Case {
    std::string_view line;
    std::size_t capacity;
    std::vector<double> expected;
    int invalid;
  } cases[] = {
      {"VelocityPresets: 0.5, 1, 1.5", 8, {0.5, 1, 1.5}, 0},
      {"VelocityPresets:1,2,", 8, {1, 2}, 0},
      {"VelocityPresets: 0.5,,x,2", 8, {0.5, 2}, 0},
      {"VelocityPresets: -1,0", 8, {-1, 0}, 0},
      {"VelocityPresets: ,,, ", 8, {}, 0},
      {"VelocityPresets: 1e10, inf, nan, 3 4, 5", 8, {5}, 0},
      {"VelocityPresets: \xC2\xA0"
       "1\xE3\x80\x80,\t2 ",
       8,
       {1, 2},
       0},
      {"VelocityPresets:", 8, {}, 0},
      {"VelocityPresets: 1,2,3", 3, {1, 2, 3}, 0},
      // Over capacity: what fitted stays, the count is the capacity, the line counts once.
      {"VelocityPresets: 1,2,3", 2, {1, 2}, 1},
      {"VelocityPresets: 1,2,3,4,5", 2, {1, 2}, 1},
      {"VelocityPresets: 1,x,2,,3", 2, {1, 2}, 1},
      {"VelocityPresets: 1,2,x,", 2, {1, 2}, 0},
      {"VelocityPresets: 1", 0, {}, 1},
      {"VelocityPresets: x", 0, {}, 0},
  };
  for (const Case &c : cases) {
    Editor editor(impl(), c.capacity);
    editor.read(c.line);
    // seen is set by any VelocityPresets line, even one that stores nothing.
    EXPECT_TRUE(editor.seen) << c.line;
    EXPECT_EQ(editor.stored(), c.expected) << c.line;
    EXPECT_EQ(editor.record.invalid_value_count, c.invalid) << c.line;
    // The span's own count stays at the capacity; the stored count goes only to the context count.
    EXPECT_EQ(editor.record.velocity_presets.count, c.capacity) << "the slot is the driver's";
  }
}

// A list that crosses the 32-byte blocks of the comma search.
TEST_P(EditorSection, LongVelocityPresetList) {
  // Capacity 16 holds all 14 values with room to spare, and the list is long enough to span
  // several 32-byte blocks.
  Editor editor(impl(), 16);
  editor.read("VelocityPresets: 0.25,   0.5  ,0.75,1,1.25,1.5,1.75,2,2.25,2.5,2.75,3,3.25,3.5");
  std::vector<double> expected;
  for (int i = 1; i <= 14; ++i)
    expected.push_back(0.25 * i);
  EXPECT_EQ(editor.stored(), expected);
}

// A second line restarts at index 0, so its one value overwrites the first and sets count to 1; a
// line with no valid item resets the count to 0.
TEST_P(EditorSection, EachVelocityPresetLineStartsAfresh) {
  Editor editor(impl(), 4);
  editor.read("VelocityPresets: 1,2,3\nVelocityPresets: 9\n");
  EXPECT_EQ(editor.count, 1u);
  EXPECT_EQ(editor.presets[0], 9.0);
  editor.read("VelocityPresets: x\n");
  EXPECT_EQ(editor.count, 0u);
}

TEST_P(EditorSection, OnlyTheExactKeyIsVelocityPresets) {
  Editor editor(impl(), 3);
  // The lowercase key is not VelocityPresets, but "VelocityPresets :" with a space before the
  // colon is, and it sets seen while storing nothing.
  editor.read("velocitypresets: 1\nVelocityPresets : \nGridSize: 4\n");
  EXPECT_TRUE(editor.seen);
  EXPECT_EQ(editor.count, 0u);
  EXPECT_EQ(editor.record.grid_size, 4);

  Editor other(impl(), 3);
  // Preset count so that a line wrongly taken for the key would show up as a changed count.
  other.count = 7;
  other.read("velocitypresets: 1\nVelocity Presets: 1\n// VelocityPresets: 1\n");
  EXPECT_FALSE(other.seen);
  EXPECT_EQ(other.count, 7u);
  EXPECT_EQ(other.record.invalid_value_count, 0);
}

// find_keyword must return the address of the table entry itself, and VelocityPresets must not be
// found, since it is handled outside editor_keys.
TEST(EditorSectionTable, KeyTableOrder) {
  const std::string_view names[] = {"Bookmarks", "DistanceSpacing", "BeatDivisor", "GridSize",
                                    "TimelineZoom"};
  ASSERT_EQ(std::size(names), vesk::generic::editor_keys.entries.size());
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(vesk::generic::editor_keys.entries[i].name, names[i]);
    EXPECT_EQ(
        vesk::generic::find_keyword(vesk::generic::editor_keys, names[i].data(), names[i].size()),
        &vesk::generic::editor_keys.entries[i]);
  }
  EXPECT_EQ(vesk::generic::find_keyword(vesk::generic::editor_keys, "VelocityPresets", 15),
            nullptr);
}

// Instantiates the EditorSection tests once per implementation.
VESK_TEST_EVERY_IMPLEMENTATION(EditorSection);

} // namespace
