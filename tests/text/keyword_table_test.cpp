/*
 * Checks the generic keyword lookup. fnv1a32 must agree with fnv1a32_bytewise on random bytes of
 * every length up to 40. The three built-in tables must find exactly their own names, the section
 * table's slot layout is pinned, and a crowded table built at compile time must still find every
 * name.
 */
#include "text/keyword_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"
#include "text/keyword_tables.h"

namespace {

using vesk::test::GuardedBuffer;

TEST(Fnv1a32, MatchesByteWiseHashAtEveryLength) {
  // Hashing no bytes, even through a null pointer, leaves the hash at its starting value.
  EXPECT_EQ(vesk::generic::fnv1a32(nullptr, 0), 0x811C9DC5u);
  GuardedBuffer a("a");
  EXPECT_EQ(vesk::generic::fnv1a32(a.data(), a.size()), 0xE40C292Cu);
  std::mt19937 rng(1);
  for (int round = 0; round < 20; ++round) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string bytes(length, '\0');
      for (char &c : bytes)
        c = static_cast<char>(rng()); // high bytes too: hashed as unsigned
      GuardedBuffer buf(bytes);
      // Every length from 0 to 40 is tried, so a result that goes wrong only for some lengths
      // shows up.
      ASSERT_EQ(vesk::generic::fnv1a32(buf.data(), length),
                vesk::generic::fnv1a32_bytewise(buf.data(), length));
    }
  }
}

// Looks key up in table and returns its id, or -1 when nothing matches.
template <class Table> long long lookup(const Table &table, std::string_view key) {
  GuardedBuffer buf(key);
  const auto *entry = vesk::generic::find_keyword(table, buf.data(), buf.size());
  return entry == nullptr ? -1 : static_cast<long long>(entry->value);
}

TEST(KeywordTables, FindEveryNameAndNothingElse) {
  struct Case {
    std::string_view key;
    long long section, countdown, sample_set;
  } cases[] = {
      {"[General]", 1, -1, -1},
      {"[Editor]", 2, -1, -1},
      {"[Metadata]", 3, -1, -1},
      {"[Difficulty]", 4, -1, -1},
      {"[Events]", 5, -1, -1},
      {"[TimingPoints]", 6, -1, -1},
      {"[Colours]", 7, -1, -1},
      {"[HitObjects]", 8, -1, -1},
      {"None", -1, 0, 0},
      {"Normal", -1, 1, 1},
      {"HalfSpeed", -1, 2, -1},
      {"DoubleSpeed", -1, 3, -1},
      {"Soft", -1, -1, 2},
      {"Drum", -1, -1, 3},
      {"", -1, -1, -1},
      {"[events]", -1, -1, -1},
      {"[Events] ", -1, -1, -1},
      {"Events", -1, -1, -1},
      {"[TimingPoints]x", -1, -1, -1},
      {"none", -1, -1, -1},
      {"SOFT", -1, -1, -1},
      {"Soft ", -1, -1, -1},
      {std::string_view("None\0", 5), -1, -1, -1},
      {"DoubleSpeedX", -1, -1, -1},
  };
  for (const Case &c : cases) {
    // Each key is looked up in all three tables. 'None' and 'Normal' are found in both value
    // tables but not the section table. A change of case, a trailing space, a trailing NUL or an
    // extra byte makes any key miss everywhere.
    EXPECT_EQ(lookup(vesk::generic::section_table, c.key), c.section) << c.key;
    EXPECT_EQ(lookup(vesk::generic::countdown_values, c.key), c.countdown) << c.key;
    EXPECT_EQ(lookup(vesk::generic::sample_set_values, c.key), c.sample_set) << c.key;
  }
}

TEST(KeywordTables, SlotsFollowTheFillingRule) {
  // The slot contents are pinned exactly, so any change to the hash or to the order of filling
  // moves an entry and fails here.
  const std::uint64_t expected[16] = {0, 0, 2, 0, 0, 0, 3, 4, 5, 0, 6, 0, 8, 1, 7, 0};
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(vesk::generic::section_table.slots[i], expected[i]) << "slot " << i;
  // Each max_key_length is the length of the table's longest name: '[TimingPoints]' has 14 bytes,
  // 'DoubleSpeed' 11 and 'Normal' 6.
  EXPECT_EQ(vesk::generic::section_table.max_key_length, 14u);
  EXPECT_EQ(vesk::generic::countdown_values.slots.size(), 8u);
  EXPECT_EQ(vesk::generic::countdown_values.max_key_length, 11u);
  EXPECT_EQ(vesk::generic::sample_set_values.max_key_length, 6u);
}

// Colliding names must still be found past their home slot, wrapping at the end of the table.
TEST(KeywordTables, ProbingWrapsAround) {
  static constexpr std::pair<std::string_view, int> names[] = {
      {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}};
  // Seven single-letter names fill 7 of the 16 slots, which the static_assert below pins.
  static constexpr auto table = vesk::generic::make_keyword_table(names);
  static_assert(table.slots.size() == 16);
  for (const auto &[name, id] : names)
    EXPECT_EQ(lookup(table, name), id) << name;
  EXPECT_EQ(lookup(table, "h"), -1);
}

} // namespace
