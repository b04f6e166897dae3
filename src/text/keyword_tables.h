// The tables that map names to small integers: section headers and the enumerated values.
// The key and event tables live beside their handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "text/keyword_table.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

using IdEntry = std::pair<std::string_view, std::uint32_t>;

// The sections by id: section k is bit k of the parse mask.
enum class SectionId : std::uint32_t {
  general = 1,
  editor,
  metadata,
  difficulty,
  events,
  timing_points,
  colours,
  hit_objects,
  unknown, // every header that section_table does not know
};

constexpr std::uint32_t id_value(SectionId id) { return static_cast<std::uint32_t>(id); }
constexpr std::uint64_t section_bit(SectionId id) { return std::uint64_t{1} << id_value(id); }

static_assert(section_bit(SectionId::general) == VESK_SECTION_GENERAL);
static_assert(section_bit(SectionId::editor) == VESK_SECTION_EDITOR);
static_assert(section_bit(SectionId::metadata) == VESK_SECTION_METADATA);
static_assert(section_bit(SectionId::difficulty) == VESK_SECTION_DIFFICULTY);
static_assert(section_bit(SectionId::events) == VESK_SECTION_EVENTS);
static_assert(section_bit(SectionId::timing_points) == VESK_SECTION_TIMING_POINTS);
static_assert(section_bit(SectionId::colours) == VESK_SECTION_COLOURS);
static_assert(section_bit(SectionId::hit_objects) == VESK_SECTION_HIT_OBJECTS);
static_assert(section_bit(SectionId::unknown) == VESK_SECTION_SKIP_UNKNOWN);

// The mask bits of the sections that have a reader.
inline constexpr std::uint64_t known_section_bits =
    VESK_SECTION_ALL & ~section_bit(SectionId::unknown);
static_assert(known_section_bits ==
              (section_bit(SectionId::unknown) - section_bit(SectionId::general)));

inline constexpr IdEntry section_names[] = {
    {"[General]", id_value(SectionId::general)},
    {"[Editor]", id_value(SectionId::editor)},
    {"[Metadata]", id_value(SectionId::metadata)},
    {"[Difficulty]", id_value(SectionId::difficulty)},
    {"[Events]", id_value(SectionId::events)},
    {"[TimingPoints]", id_value(SectionId::timing_points)},
    {"[Colours]", id_value(SectionId::colours)},
    {"[HitObjects]", id_value(SectionId::hit_objects)},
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
