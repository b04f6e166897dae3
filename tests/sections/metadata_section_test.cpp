/*
 * Tests each implementation's metadata section reader against BeatmapRecord fields. Text keys must
 * store trimmed spans that point into the input. Identifier keys take 32-bit values sign-extended
 * into 64-bit fields; rejected values are counted and leave the field as preset. Other tests check
 * that the reader stops at the next header and ignores keys of other case. A last test checks the
 * generic key table's fixed order and that find_keyword resolves each name to its own entry.
 */
#include "sections/metadata_section.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

std::string_view view(TextSpan span) { return {span.data, static_cast<std::size_t>(span.length)}; }

class MetadataSection : public vesk::test::EveryImplementation {};

TEST_P(MetadataSection, TextKeys) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    TextSpan R::*field;
    std::string_view expected;
  } cases[] = {
      {"Title:Song", &R::title, "Song"},
      {"Title : Song ", &R::title, "Song"},
      {"Title: a:b", &R::title, "a:b"},
      {"Title: Song\xC2\xA0", &R::title, "Song"},
      {"Title:", &R::title, ""},
      {"TitleUnicode: \xE6\xAD\x8C", &R::title_unicode, "\xE6\xAD\x8C"},
      {"Artist: Someone", &R::artist, "Someone"},
      {"ArtistUnicode: Someone Else", &R::artist_unicode, "Someone Else"},
      {"Creator: mapper", &R::creator, "mapper"},
      {"Version: Hard", &R::version, "Hard"},
      {"Source: a game", &R::source, "a game"},
      {"Tags: one two  three", &R::tags, "one two  three"},
  };
  for (const Case &c : cases) {
    GuardedBuffer buf(c.line);
    BeatmapRecord record{};
    const char *preset = "preset";
    // The preset "preset" makes the empty expected value of "Title:" proof that the reader wrote
    // the field.
    record.*c.field = {preset, 6};
    EXPECT_EQ(impl().read_metadata_section({buf.data(), buf.end()}, record), buf.end());
    TextSpan got = record.*c.field;
    EXPECT_EQ(view(got), c.expected) << c.line;
    // The span must lie inside the buffer, so the reader stores a view into it rather than a copy.
    EXPECT_TRUE(got.data >= buf.data() && got.data + got.length <= buf.end()) << c.line;
    EXPECT_EQ(record.invalid_value_count, 0) << c.line;
  }
}

TEST_P(MetadataSection, IdentifiersAreSignExtended) {
  using R = BeatmapRecord;
  // This value is outside the 32-bit range, so no accepted line can produce it; a case expecting
  // it shows that the field was left untouched.
  constexpr std::int64_t preset = 0x100000000;
  struct Case {
    std::string_view line;
    std::int64_t R::*field;
    std::int64_t expected;
    int invalid;
  } cases[] = {
      {"BeatmapID: 75", &R::beatmap_id, 75, 0},
      {"BeatmapID: -1", &R::beatmap_id, -1, 0},
      {"BeatmapSetID: -1", &R::beatmap_set_id, -1, 0},
      {"BeatmapSetID: 2147483647", &R::beatmap_set_id, 2147483647, 0},
      {"BeatmapID: 2147483648", &R::beatmap_id, preset, 1},
      {"BeatmapID: -2147483648", &R::beatmap_id, preset, 1},
      {"BeatmapID: 7.5", &R::beatmap_id, preset, 1},
      {"BeatmapID:", &R::beatmap_id, preset, 1},
      {"beatmapid: 5", &R::beatmap_id, preset, 0},
  };
  for (const Case &c : cases) {
    GuardedBuffer buf(c.line);
    BeatmapRecord record{};
    record.*c.field = preset;
    impl().read_metadata_section({buf.data(), buf.end()}, record);
    EXPECT_EQ(record.*c.field, c.expected) << c.line;
    EXPECT_EQ(record.invalid_value_count, c.invalid) << c.line;
  }
}

TEST_P(MetadataSection, StopsAtTheNextHeaderAndIgnoresOtherCase) {
  GuardedBuffer buf("title: x\nTitle: y\n[Difficulty]\nTitle: z\n");
  BeatmapRecord record{};
  // 18 is the two 9-byte lines "title: x\n" and "Title: y\n", so the reader returns the position
  // of '['.
  EXPECT_EQ(impl().read_metadata_section({buf.data(), buf.end()}, record), buf.data() + 18);
  EXPECT_EQ(view(record.title), "y");
  EXPECT_EQ(record.invalid_value_count, 0);
}

TEST(MetadataSectionTable, KeyTableOrder) {
  const std::string_view names[] = {"TitleUnicode", "Title",    "ArtistUnicode", "Artist",
                                    "Creator",      "Version",  "Source",        "Tags",
                                    "BeatmapSetID", "BeatmapID"};
  // The table has exactly these ten names, with "TitleUnicode" before "Title" and "BeatmapSetID"
  // before "BeatmapID".
  ASSERT_EQ(std::size(names), vesk::generic::metadata_keys.entries.size());
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(vesk::generic::metadata_keys.entries[i].name, names[i]);
    EXPECT_EQ(
        vesk::generic::find_keyword(vesk::generic::metadata_keys, names[i].data(), names[i].size()),
        &vesk::generic::metadata_keys.entries[i]);
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(MetadataSection);

} // namespace
