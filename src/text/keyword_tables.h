// The tables that map names to small integers: section headers and the enumerated values.
// The key and event tables live beside their handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "text/keyword_table.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

using IdEntry = std::pair<std::string_view, std::uint32_t>;

inline constexpr IdEntry section_names[] = {
    {"[General]", 1}, {"[Editor]", 2},       {"[Metadata]", 3}, {"[Difficulty]", 4},
    {"[Events]", 5},  {"[TimingPoints]", 6}, {"[Colours]", 7},  {"[HitObjects]", 8},
};
inline constexpr auto section_table = make_keyword_table(section_names);
// The slot layout that the entry order above must produce.
static_assert(section_table.slots ==
              std::array<std::uint64_t, 16>{0, 0, 2, 0, 0, 0, 3, 4, 5, 0, 6, 0, 8, 1, 7, 0});
static_assert(section_table.max_key_length == 14);

inline constexpr IdEntry countdown_names[] = {
    {"None", 0}, {"Normal", 1}, {"HalfSpeed", 2}, {"DoubleSpeed", 3}};
inline constexpr auto countdown_values = make_keyword_table(countdown_names);

inline constexpr IdEntry sample_set_names[] = {
    {"None", 0}, {"Normal", 1}, {"Soft", 2}, {"Drum", 3}};
inline constexpr auto sample_set_values = make_keyword_table(sample_set_names);

using ValueTable = KeywordTable<std::uint32_t, 4>;

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
