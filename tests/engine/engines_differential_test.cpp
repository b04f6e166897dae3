// Whole files through every implementation of the engine that the processor runs: each must
// fill the record and every array as the generic implementation does, bit for bit, the counters
// of the hit-object paths included, so that a host may switch engines without any visible
// difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "corpus_generator.h"
#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "support/parse_target.h"
#include "vesk/engine.h"

namespace {

using vesk::corpus::GeneratedMap;
using vesk::corpus::MapKind;
using vesk::test::Capacities;
using vesk::test::GuardedBuffer;
using vesk::test::ParseTarget;

constexpr std::uint64_t section_masks[] = {
    VESK_SECTION_ALL,
    VESK_SECTION_GENERAL,
    VESK_SECTION_EDITOR,
    VESK_SECTION_METADATA,
    VESK_SECTION_DIFFICULTY,
    VESK_SECTION_EVENTS,
    VESK_SECTION_TIMING_POINTS,
    VESK_SECTION_COLOURS,
    VESK_SECTION_HIT_OBJECTS,
    0x1FE,
    VESK_SECTION_HIT_OBJECTS | VESK_SECTION_TIMING_POINTS,
};

// Parses text (placed against an unreadable page) with every implementation and compares each
// with the generic one. The targets share nothing but the input buffer.
void expect_implementations_agree(const GuardedBuffer &input, std::uint64_t mask,
                                  const Capacities &caps, const BeatmapRecord &preset,
                                  const std::string &label) {
  ParseTarget expected(caps, preset);
  vesk::generic_implementation().parse_beatmap(input.data(), input.size(), &expected.record, mask);
  EXPECT_EQ(expected.check_host_contract(), "") << label << " (generic)";
  for (const vesk::Implementation *each : vesk::available_implementations()) {
    if (each == &vesk::generic_implementation())
      continue;
    ParseTarget tested(caps, preset);
    each->parse_beatmap(input.data(), input.size(), &tested.record, mask);
    EXPECT_EQ(tested.check_host_contract(), "") << label << " (" << each->name << ")";
    EXPECT_EQ(vesk::test::compare_parses(tested, input.data(), expected, input.data()), "")
        << label << " (" << each->name << ")";
  }
}

std::string label_of(const GeneratedMap &map, std::uint64_t mask, const char *what) {
  return std::string(vesk::corpus::map_kind_name(map.kind)) + " seed " + std::to_string(map.seed) +
         " mask " + std::to_string(mask) + " " + what;
}

// Capacities of about half of what a full parse stored: lines then find their arrays full.
Capacities halved(const ParseTarget &full) {
  const BeatmapRecord &r = full.record;
  return {r.breaks.count / 2,        r.combo_colours.count / 2,   r.timing_points.count / 2,
          r.hit_objects.count / 2,   r.sliders.count / 2,         r.slider_segments.count / 2,
          r.slider_points.count / 2, r.velocity_presets.count / 2};
}

class Implementations : public ::testing::TestWithParam<MapKind> {};

TEST_P(Implementations, AgreeOnGeneratedFilesUnderEveryMask) {
  vesk::corpus::GenerateOptions options;
  options.scale = 0.08;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    GeneratedMap map = vesk::corpus::generate_map(GetParam(), seed, options);
    GuardedBuffer input(map.text);
    Capacities caps = vesk::test::capacities_for(map.text);
    for (std::uint64_t mask : section_masks)
      expect_implementations_agree(input, mask, caps, vesk::test::typical_preset(),
                                   label_of(map, mask, "generous arrays"));
    ParseTarget full(caps, vesk::test::typical_preset());
    vesk::generic_implementation().parse_beatmap(input.data(), input.size(), &full.record,
                                                 VESK_SECTION_ALL);
    expect_implementations_agree(input, VESK_SECTION_ALL, halved(full),
                                 vesk::test::typical_preset(),
                                 label_of(map, VESK_SECTION_ALL, "half-size arrays"));
    expect_implementations_agree(input, VESK_SECTION_ALL, Capacities{},
                                 vesk::test::typical_preset(),
                                 label_of(map, VESK_SECTION_ALL, "no arrays"));
    if (HasFailure())
      return; // one file's differences are enough to read
  }
}

TEST_P(Implementations, AgreeOnFullSizeFiles) {
  GeneratedMap map = vesk::corpus::generate_map(GetParam(), 1000);
  GuardedBuffer input(map.text);
  expect_implementations_agree(input, VESK_SECTION_ALL, vesk::test::capacities_for(map.text),
                               vesk::test::typical_preset(),
                               label_of(map, VESK_SECTION_ALL, "full size"));
}

// Presets that steer the readers: versions around the offset and coordinate rules, key mode.
TEST_P(Implementations, AgreeUnderOtherPresets) {
  vesk::corpus::GenerateOptions options;
  options.scale = 0.05;
  GeneratedMap map = vesk::corpus::generate_map(GetParam(), 77, options);
  // Without its version line the file takes the preset's version.
  std::string text = map.text.substr(map.text.find('['));
  GuardedBuffer input(text);
  for (int version : {3, 4, 5, 127, 128, -2147483647 - 1}) {
    for (std::uint32_t mode : {0u, 3u}) {
      BeatmapRecord preset = vesk::test::typical_preset();
      preset.format_version = version;
      preset.mode = mode;
      expect_implementations_agree(
          input, VESK_SECTION_ALL, vesk::test::capacities_for(text), preset,
          label_of(map, VESK_SECTION_ALL, "preset version") + " " + std::to_string(version));
    }
  }
}

// Every prefix of a small file: lines cut anywhere, right against the unreadable page.
TEST_P(Implementations, AgreeOnEveryPrefix) {
  vesk::corpus::GenerateOptions options;
  options.scale = 0.004;
  GeneratedMap map = vesk::corpus::generate_map(GetParam(), 5, options);
  std::string_view text = map.text;
  Capacities caps = vesk::test::capacities_for(text);
  std::size_t step = text.size() > 4000 ? 3 : 1;
  for (std::size_t n = 0; n <= text.size() && !HasFailure(); n += step) {
    GuardedBuffer input(text.substr(0, n));
    expect_implementations_agree(input, VESK_SECTION_ALL, caps, vesk::test::typical_preset(),
                                 label_of(map, VESK_SECTION_ALL, "prefix") + " " +
                                     std::to_string(n));
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Implementations,
                         ::testing::ValuesIn(vesk::corpus::all_map_kinds),
                         [](const ::testing::TestParamInfo<MapKind> &info) {
                           return std::string(vesk::corpus::map_kind_name(info.param));
                         });

} // namespace
