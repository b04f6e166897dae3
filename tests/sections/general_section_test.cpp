/*
 * Tests read_general_section in every implementation against [General] lines. Each case starts
 * from preset_record, so a field the line must not write keeps a known value. The checks cover
 * that value and invalid_value_count. The cases cover signed integers, the PreviewTime shift tied
 * to format_version, Mode, Countdown and SampleSet by name or number, flags, single-precision
 * StackLeniency, and text values kept as spans into the input. A last test pins the key table
 * order.
 */
#include "sections/general_section.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

constexpr std::int32_t preset_int = 12345;
constexpr std::uint32_t preset_uint = 77;
constexpr double preset_double = 42.5;

// Every field that [General] writes holds a recognisable preset.
BeatmapRecord preset_record(std::int32_t format_version = 14) {
  // The default version 14 is one that leaves PreviewTime unshifted.
  BeatmapRecord record{};
  record.format_version = format_version;
  record.audio_lead_in = record.preview_time = record.sample_volume = preset_int;
  record.countdown_offset = preset_int;
  record.countdown = record.sample_set = record.mode = preset_uint;
  record.stack_leniency = preset_double;
  return record;
}

// Runs the section on text; the returned position must be the end of the text.
void read(const vesk::Implementation &impl, std::string_view text, BeatmapRecord &record) {
  GuardedBuffer buf(text);
  EXPECT_EQ(impl.read_general_section({buf.data(), buf.end()}, record), buf.end()) << text;
}

class GeneralSection : public vesk::test::EveryImplementation {};

TEST_P(GeneralSection, ReadsALineAndStopsAtTheNextHeader) {
  GuardedBuffer buf("AudioLeadIn: 500\n[Editor]\nAudioLeadIn: 7\n");
  BeatmapRecord record = preset_record();
  // "AudioLeadIn: 500\n" is 17 bytes, so the returned position is the '[' of [Editor], and the
  // AudioLeadIn after it is not applied.
  EXPECT_EQ(impl().read_general_section({buf.data(), buf.end()}, record), buf.data() + 17);
  EXPECT_EQ(record.audio_lead_in, 500);
  EXPECT_EQ(record.invalid_value_count, 0);
}

TEST_P(GeneralSection, SignedIntegerKeys) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    std::int32_t R::*field;
    std::int32_t expected;
    int invalid;
  } cases[] = {
      {"AudioLeadIn:500", &R::audio_lead_in, 500, 0},
      {"AudioLeadIn : -500 ", &R::audio_lead_in, -500, 0},
      {"AudioLeadIn: abc", &R::audio_lead_in, preset_int, 1},
      {"AudioLeadIn:", &R::audio_lead_in, preset_int, 1},
      {"AudioLeadIn: 2147483648", &R::audio_lead_in, preset_int, 1},
      {"audioleadin: 500", &R::audio_lead_in, preset_int, 0},
      {"CountdownOffset: 3", &R::countdown_offset, 3, 0},
      {"SampleVolume: 250", &R::sample_volume, 250, 0},
      {"SampleVolume: 1.5", &R::sample_volume, preset_int, 1},
  };
  for (const Case &c : cases) {
    BeatmapRecord record = preset_record();
    read(impl(), c.line, record);
    EXPECT_EQ(record.*c.field, c.expected) << c.line;
    EXPECT_EQ(record.invalid_value_count, c.invalid) << c.line;
  }
}

TEST_P(GeneralSection, PreviewTimeShiftsOldFormatVersions) {
  struct Case {
    std::string_view line;
    std::int32_t format_version;
    std::int32_t expected;
  } cases[] = {
      {"PreviewTime: 1000", 4, 1024},
      {"PreviewTime: 1000", 5, 1000},
      {"PreviewTime: 1000", 14, 1000},
      {"PreviewTime: -1", 4, -1},
      {"PreviewTime: -1", 5, -1},
      {"PreviewTime: -2", 4, 22},
      {"PreviewTime: -2147483647", 4, -2147483623},
      {"PreviewTime: 2147483623", 4, 2147483647},
      {"PreviewTime: 2147483624", 4, 2147483647}, // saturates instead of wrapping
      {"PreviewTime: 2147483647", 4, 2147483647},
      {"PreviewTime: 2147483647", 5, 2147483647},
  };
  for (const Case &c : cases) {
    BeatmapRecord record = preset_record(c.format_version);
    read(impl(), c.line, record);
    EXPECT_EQ(record.preview_time, c.expected) << c.line << " v" << c.format_version;
    EXPECT_EQ(record.invalid_value_count, 0) << c.line;
  }
}

TEST_P(GeneralSection, ModeCountdownAndSampleSet) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    std::uint32_t R::*field;
    std::uint32_t expected;
    int invalid;
  } cases[] = {
      {"Mode: 0", &R::mode, 0, 0},
      {"Mode: 3", &R::mode, 3, 0},
      {"Mode: 4", &R::mode, preset_uint, 1},
      {"Mode: -1", &R::mode, preset_uint, 1},
      {"Mode: Normal", &R::mode, preset_uint, 1},
      {"Countdown: DoubleSpeed", &R::countdown, 3, 0},
      {"Countdown: None", &R::countdown, 0, 0},
      {"Countdown: 7", &R::countdown, 7, 0},
      {"Countdown: -1", &R::countdown, 4294967295u, 0},
      {"Countdown: Normal, HalfSpeed", &R::countdown, 3, 0},
      {"Countdown: Soft", &R::countdown, preset_uint, 1},
      {"SampleSet: Soft", &R::sample_set, 2, 0},
      {"SampleSet: Drum", &R::sample_set, 3, 0},
      {"SampleSet: 3", &R::sample_set, 3, 0},
      {"SampleSet: 0", &R::sample_set, 0, 0},
      {"SampleSet: 4", &R::sample_set, preset_uint, 1},
      {"SampleSet: -1", &R::sample_set, preset_uint, 1},
      {"SampleSet: Soft,Drum", &R::sample_set, preset_uint, 1},
      {"SampleSet: None,", &R::sample_set, preset_uint, 1},
      {"SampleSet: HalfSpeed", &R::sample_set, preset_uint, 1},
  };
  for (const Case &c : cases) {
    BeatmapRecord record = preset_record();
    read(impl(), c.line, record);
    EXPECT_EQ(record.*c.field, c.expected) << c.line;
    EXPECT_EQ(record.invalid_value_count, c.invalid) << c.line;
  }
}

TEST_P(GeneralSection, Flags) {
  using R = BeatmapRecord;
  enum Outcome { False, True, Unchanged };
  struct Case {
    std::string_view line;
    bool R::*field;
    Outcome expected;
  } cases[] = {
      {"LetterboxInBreaks: 1", &R::letterbox_in_breaks, True},
      {"LetterboxInBreaks: 0", &R::letterbox_in_breaks, False},
      {"LetterboxInBreaks: 2", &R::letterbox_in_breaks, False},
      {"LetterboxInBreaks: -1", &R::letterbox_in_breaks, False},
      {"LetterboxInBreaks: yes", &R::letterbox_in_breaks, Unchanged},
      {"LetterboxInBreaks:", &R::letterbox_in_breaks, Unchanged},
      {"WidescreenStoryboard: 1", &R::widescreen_storyboard, True},
      {"EpilepsyWarning: 1", &R::epilepsy_warning, True},
      {"SpecialStyle: 1", &R::special_style, True},
      {"SamplesMatchPlaybackRate: 1", &R::samples_match_playback_rate, True},
      {"SamplesMatchPlaybackRate: true", &R::samples_match_playback_rate, Unchanged},
      // Only the first byte counts, and nothing is rejected.
      {"UseSkinSprites: 1", &R::use_skin_sprites, True},
      {"UseSkinSprites: 10", &R::use_skin_sprites, True},
      {"UseSkinSprites: 1x", &R::use_skin_sprites, True},
      {"UseSkinSprites: 0", &R::use_skin_sprites, False},
      {"UseSkinSprites: true", &R::use_skin_sprites, False},
      {"UseSkinSprites:", &R::use_skin_sprites, False},
  };
  for (const Case &c : cases) {
    // Each case runs with both presets, so Unchanged is told apart from a write of either value.
    for (bool preset : {false, true}) {
      BeatmapRecord record = preset_record();
      record.*c.field = preset;
      read(impl(), c.line, record);
      bool expected = c.expected == Unchanged ? preset : c.expected == True;
      EXPECT_EQ(record.*c.field, expected) << c.line << " preset " << preset;
      EXPECT_EQ(record.invalid_value_count, c.expected == Unchanged ? 1 : 0) << c.line;
    }
  }
}

TEST_P(GeneralSection, StackLeniencyIsSinglePrecision) {
  struct Case {
    std::string_view line;
    double expected;
    int invalid;
  } cases[] = {
      {"StackLeniency: 0.7", static_cast<double>(0.7f), 0},
      {"StackLeniency: -3", -3.0, 0},
      {"StackLeniency: 2147483648", 2147483648.0, 0},
      {"StackLeniency: nan", preset_double, 1},
      {"StackLeniency: 1e40", preset_double, 1},
      {"StackLeniency: 0.7 x", preset_double, 1},
      {"StackLeniency:", preset_double, 1},
  };
  for (const Case &c : cases) {
    BeatmapRecord record = preset_record();
    read(impl(), c.line, record);
    EXPECT_EQ(record.stack_leniency, c.expected) << c.line;
    EXPECT_EQ(record.invalid_value_count, c.invalid) << c.line;
  }
  // Confirms that the float rounding is visible at all, so the first case really tests single
  // precision.
  EXPECT_NE(static_cast<double>(0.7f), 0.7);
}

TEST_P(GeneralSection, TextKeysPointIntoTheInput) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    TextSpan R::*field;
    std::size_t offset; // of the value within the line
    std::size_t length;
  } cases[] = {
      {"AudioFilename: audio.mp3", &R::audio_filename, 15, 9},
      {"AudioFilename: a: b.mp3 \xC2\xA0", &R::audio_filename, 15, 8},
      {"AudioFilename:", &R::audio_filename, 14, 0},
      {"OverlayPosition: Above", &R::overlay_position, 17, 5},
      {"SkinPreference:  My Skin ", &R::skin_preference, 17, 7},
  };
  for (const Case &c : cases) {
    GuardedBuffer buf(c.line);
    BeatmapRecord record = preset_record();
    impl().read_general_section({buf.data(), buf.end()}, record);
    EXPECT_EQ((record.*c.field).length, c.length) << c.line;
    EXPECT_EQ((record.*c.field).data, buf.data() + c.offset) << c.line;
    EXPECT_EQ(record.invalid_value_count, 0) << c.line;
  }
}

TEST_P(GeneralSection, LaterLinesOverwriteAndRejectedOnesKeep) {
  BeatmapRecord record = preset_record();
  // The last valid line for a key wins, and the rejected "AudioLeadIn: x" keeps 20 while counting
  // once.
  read(impl(), "Mode: 1\r\nAudioLeadIn: 10\r\nMode: 2\r\nAudioLeadIn: 20\r\nAudioLeadIn: x\r\n",
       record);
  EXPECT_EQ(record.mode, 2u);
  EXPECT_EQ(record.audio_lead_in, 20);
  EXPECT_EQ(record.invalid_value_count, 1);
}

// The entry order fixes the slot layout, so it is pinned here name by name.
TEST(GeneralSectionTable, KeyTableOrder) {
  const std::string_view names[] = {
      "AudioFilename",   "AudioLeadIn",  "PreviewTime",       "CountdownOffset",
      "Countdown",       "SampleSet",    "SampleVolume",      "SamplesMatchPlaybackRate",
      "StackLeniency",   "Mode",         "LetterboxInBreaks", "WidescreenStoryboard",
      "EpilepsyWarning", "SpecialStyle", "UseSkinSprites",    "OverlayPosition",
      "SkinPreference"};
  ASSERT_EQ(std::size(names), vesk::generic::general_keys.entries.size());
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(vesk::generic::general_keys.entries[i].name, names[i]);
    // find_keyword must return the address of the table entry itself, not an equal copy.
    EXPECT_EQ(
        vesk::generic::find_keyword(vesk::generic::general_keys, names[i].data(), names[i].size()),
        &vesk::generic::general_keys.entries[i]);
  }
}

// Instantiates the GeneralSection tests once per implementation.
VESK_TEST_EVERY_IMPLEMENTATION(GeneralSection);

} // namespace
