/*
 * Checks the difficulty section reader of every implementation: which keys it stores into a
 * BeatmapRecord, how each value is parsed and clamped, which lines count as invalid, and that
 * ApproachRate goes to a PendingApproachRate instead of the record. The Difficulty helper presets
 * six record fields to a sentinel and reads one text through a guarded buffer, expecting the
 * reader to consume all of it, so a field still at the sentinel was not written. A last test pins
 * the order of the generic key table and that ApproachRate is absent from it.
 */
#include "sections/difficulty_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string_view>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

// 42.5 lies outside every clamp range tested here and matches no expected value, so a field still
// equal to it was never written.
constexpr double preset = 42.5;

struct Difficulty {
  explicit Difficulty(const vesk::Implementation &implementation) : impl(implementation) {
    record.hp_drain_rate = record.circle_size = record.overall_difficulty = preset;
    record.approach_rate = record.slider_multiplier = record.slider_tick_rate = preset;
  }

  void read(std::string_view text) {
    GuardedBuffer buf(text);
    vesk::DifficultyContext context{pending, record};
    EXPECT_EQ(impl.read_difficulty_section({buf.data(), buf.end()}, context), buf.end()) << text;
  }

  const vesk::Implementation &impl;
  BeatmapRecord record{};
  vesk::PendingApproachRate pending{};
};

class DifficultySection : public vesk::test::EveryImplementation {};

TEST_P(DifficultySection, ValuesAndClamps) {
  using R = BeatmapRecord;
  struct Case {
    std::string_view line;
    // Pointer to the member the line should set, so one loop covers every key. HPDrainRate,
    // CircleSize and OverallDifficulty keep float precision (5.3 becomes 5.3f) while
    // SliderMultiplier keeps 1.4 as a double; HP and OD clamp to 0..10, SliderMultiplier to
    // 0.4..3.6, SliderTickRate to 0.5..8, and CircleSize not at all. 2147483648 and 1e9 clamp, but
    // 3000000000 and 1e10 are rejected and counted.
    double R::*field;
    double expected;
    int invalid;
  } cases[] = {
      {"HPDrainRate: 5", &R::hp_drain_rate, 5, 0},
      {"HPDrainRate: 5.3", &R::hp_drain_rate, static_cast<double>(5.3f), 0},
      {"HPDrainRate: 11", &R::hp_drain_rate, 10, 0},
      {"HPDrainRate: -3", &R::hp_drain_rate, 0, 0},
      {"HPDrainRate: 2147483648", &R::hp_drain_rate, 10, 0},
      {"HPDrainRate: 3000000000", &R::hp_drain_rate, preset, 1},
      {"HPDrainRate: 5 x", &R::hp_drain_rate, preset, 1},
      {"HPDrainRate: nan", &R::hp_drain_rate, preset, 1},
      {"HPDrainRate:", &R::hp_drain_rate, preset, 1},
      {"CircleSize: 12", &R::circle_size, 12, 0},
      {"CircleSize: -2", &R::circle_size, -2, 0},
      {"CircleSize: 4.2", &R::circle_size, static_cast<double>(4.2f), 0},
      {"OverallDifficulty: 8", &R::overall_difficulty, 8, 0},
      {"OverallDifficulty: 10.5", &R::overall_difficulty, 10, 0},
      {"OverallDifficulty: -0.1", &R::overall_difficulty, 0, 0},
      {"SliderMultiplier: 1.4", &R::slider_multiplier, 1.4, 0},
      {"SliderMultiplier: 0", &R::slider_multiplier, 0.4, 0},
      {"SliderMultiplier: 4", &R::slider_multiplier, 3.6, 0},
      {"SliderMultiplier: 1e9", &R::slider_multiplier, 3.6, 0},
      {"SliderMultiplier: 1e10", &R::slider_multiplier, preset, 1},
      {"SliderTickRate: 0.1", &R::slider_tick_rate, 0.5, 0},
      {"SliderTickRate: 16", &R::slider_tick_rate, 8, 0},
      {"SliderTickRate: 2", &R::slider_tick_rate, 2, 0},
      {"SliderTickRate: nan", &R::slider_tick_rate, preset, 1},
      {"approachrate: 9", &R::approach_rate, preset, 0},
  };
  for (const Case &c : cases) {
    // A fresh Difficulty per case keeps fields and counts apart; the lowercase approachrate line
    // is neither stored nor counted invalid.
    Difficulty d(impl());
    d.read(c.line);
    EXPECT_EQ(d.record.*c.field, c.expected) << c.line;
    EXPECT_EQ(d.record.invalid_value_count, c.invalid) << c.line;
    EXPECT_FALSE(d.pending.present) << c.line;
  }
}

// -0 lies inside 0..10, so the clamp must keep its sign rather than turn it into +0.
TEST_P(DifficultySection, NegativeZeroPassesTheClampToTen) {
  Difficulty d(impl());
  d.read("HPDrainRate: -0\nOverallDifficulty: -0\n");
  EXPECT_TRUE(std::signbit(d.record.hp_drain_rate));
  EXPECT_TRUE(std::signbit(d.record.overall_difficulty));
}

// ApproachRate is held for the driver; the record's approach_rate is never touched here.
TEST_P(DifficultySection, ApproachRateIsPending) {
  // A later bad ApproachRate line counts as invalid yet keeps the earlier pending value, a
  // rejected value leaves present false, and ApproachRate clamps to 0..10 at float precision.
  struct Case {
    std::string_view text;
    bool present;
    double value;
    int invalid;
  } cases[] = {
      {"ApproachRate: 9.5\nOverallDifficulty: 8\n", true, 9.5, 0},
      {"OverallDifficulty: 8\nApproachRate: 9.5\n", true, 9.5, 0},
      {"ApproachRate : 12\n", true, 10, 0},
      {"ApproachRate: -1\n", true, 0, 0},
      {"ApproachRate: 7.3\n", true, static_cast<double>(7.3f), 0},
      {"ApproachRate: 5\nApproachRate: abc\n", true, 5, 1},
      {"ApproachRate:\n", false, 0, 1},
      {"ApproachRate: abc\n", false, 0, 1},
      {"ApproachRate: 3000000000\n", false, 0, 1},
      {"OverallDifficulty: 8\n", false, 0, 0},
  };
  for (const Case &c : cases) {
    Difficulty d(impl());
    d.read(c.text);
    EXPECT_EQ(d.pending.present, c.present) << c.text;
    if (c.present) {
      EXPECT_EQ(d.pending.value, c.value) << c.text;
    }
    EXPECT_EQ(d.record.invalid_value_count, c.invalid) << c.text;
    EXPECT_EQ(d.record.approach_rate, preset) << c.text;
  }
}

TEST_P(DifficultySection, StopsAtTheNextHeader) {
  GuardedBuffer buf("CircleSize: 4\n[Events]\nCircleSize: 5\n");
  Difficulty d(impl());
  vesk::DifficultyContext context{d.pending, d.record};
  // 14 is the length of "CircleSize: 4\n", so the reader stops on the '[' and the CircleSize: 5
  // after the header is never applied.
  EXPECT_EQ(impl().read_difficulty_section({buf.data(), buf.end()}, context), buf.data() + 14);
  EXPECT_EQ(d.record.circle_size, 4.0);
}

TEST(DifficultySectionTable, KeyTableOrder) {
  const std::string_view names[] = {"HPDrainRate", "CircleSize", "OverallDifficulty",
                                    "SliderMultiplier", "SliderTickRate"};
  // Exactly these five names, in this order; find_keyword must return the entry at the same index,
  // and ApproachRate must not be found.
  ASSERT_EQ(std::size(names), vesk::generic::difficulty_keys.entries.size());
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(vesk::generic::difficulty_keys.entries[i].name, names[i]);
    EXPECT_EQ(vesk::generic::find_keyword(vesk::generic::difficulty_keys, names[i].data(),
                                          names[i].size()),
              &vesk::generic::difficulty_keys.entries[i]);
  }
  EXPECT_EQ(vesk::generic::find_keyword(vesk::generic::difficulty_keys, "ApproachRate", 12),
            nullptr);
}

VESK_TEST_EVERY_IMPLEMENTATION(DifficultySection);

} // namespace
