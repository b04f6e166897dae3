// Every implementation reads generated key/value sections to the generic implementation's
// record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

// Parse holds one preset slot beyond this capacity, and the memcmp below covers that slot too.
constexpr std::size_t preset_capacity = 5;

struct Parse {
  BeatmapRecord record;
  double presets[preset_capacity + 1];
};

void run(void (*parse)(const char *, std::uint64_t, BeatmapRecord *, std::uint64_t),
         const GuardedBuffer &buf, Parse &out) {
  // Both runs start from the same byte pattern, padding included, so any byte that one parser
  // writes and the other does not makes the memcmp fail.
  std::memset(&out, 0x5A, sizeof out);
  out.record.invalid_value_count = 0;
  out.record.velocity_presets = {out.presets, preset_capacity};
  parse(buf.data(), buf.size(), &out.record, VESK_SECTION_ALL);
}

// Values that cross the 32-byte blocks of the colon and comma searches, with separators, Unicode
// white space and bytes that only some parsers take.
std::string random_value(std::mt19937 &rng) {
  static const std::string_view pieces[] = {"1",
                                            "0.5",
                                            "-2",
                                            "64",
                                            "2147483647",
                                            ",",
                                            ", ",
                                            ":",
                                            " ",
                                            "\t",
                                            "\xC2\xA0",
                                            "\xE3\x80\x80",
                                            "Soft",
                                            "Normal",
                                            "x",
                                            "nan",
                                            "1e9",
                                            "\xE2\x80\x8B",
                                            "                                "};
  std::string value;
  // A value has 0 to 7 pieces, so empty values occur. The 32-blank piece alone fills one block.
  for (std::size_t n = rng() % 8; n > 0; --n)
    value += pieces[rng() % std::size(pieces)];
  return value;
}

class KeyValueSections : public vesk::test::EveryImplementation {};

TEST_P(KeyValueSections, AgreeWithTheGenericImplementation) {
  static const std::string_view headers[] = {"[General]", "[Editor]", "[Metadata]", "[Difficulty]"};
  static const std::string_view keys[] = {"AudioFilename",
                                          "PreviewTime",
                                          "Countdown",
                                          "SampleSet",
                                          "StackLeniency",
                                          "Mode",
                                          "UseSkinSprites",
                                          "Bookmarks",
                                          "DistanceSpacing",
                                          "BeatDivisor",
                                          "VelocityPresets",
                                          "Title",
                                          "BeatmapID",
                                          "HPDrainRate",
                                          "ApproachRate",
                                          "SliderMultiplier",
                                          "CircleSize",
                                          "  Mode ",
                                          "Unknown Key With A Long Name!"};
  // The fixed seed makes every run generate the same 600 files, so a failing text printed by the
  // assertion can be reproduced.
  std::mt19937 rng(4321);
  int rounds_with_rejections = 0; // guards against inputs that no handler ever reads
  for (int round = 0; round < 600; ++round) {
    std::string text = "qel file format v" + std::to_string(rng() % 2 ? 4 : 14) + "\n";
    // Each file gets 1 to 4 sections, each with 0 to 5 key lines. Headers and keys may repeat.
    for (std::size_t section = rng() % 4 + 1; section > 0; --section) {
      text += std::string(headers[rng() % std::size(headers)]) + "\n";
      for (std::size_t line = rng() % 6; line > 0; --line)
        text += std::string(keys[rng() % std::size(keys)]) + ":" + random_value(rng) + "\n";
    }
    GuardedBuffer buf(text);
    Parse tested, expected;
    run(impl().parse_beatmap, buf, tested);
    run(reference().parse_beatmap, buf, expected);
    tested.record.velocity_presets.data = expected.record.velocity_presets.data = nullptr;
    // The comparison is byte for byte over both records and preset arrays, and stops at the first
    // file that differs.
    ASSERT_EQ(std::memcmp(&tested, &expected, sizeof tested), 0) << text;
    rounds_with_rejections += tested.record.invalid_value_count > 0;
  }
  // More than 100 of the 600 rounds must reject some value; otherwise the generated values would
  // barely reach the failing paths of the handlers.
  EXPECT_GT(rounds_with_rejections, 100) << rounds_with_rejections;
}

VESK_TEST_EVERY_IMPLEMENTATION(KeyValueSections);

} // namespace
