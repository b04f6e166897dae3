// The pattern table of the hit-object fast path. A line whose five leading fields are short
// unsigned integers has one of 540 field-length patterns; its entry gathers the digits of the
// line's first 32 bytes into the digit image, where fixed weights turn them into numbers.
//
// Digit image (32 bytes, each field right-aligned in its slot, every other byte 0):
//   bytes 1-3 x, 5-7 y, 9-11 type, 14-15 hit sound, 22-31 time.
// When x, y, type and hit sound touch five 4-byte groups of the window, the lower half cannot
// hold them all: the hit sound's units digit then goes to byte 19 and its tens digit to byte 14,
// and the weights add bytes 18-19 to the hit sound.
#pragma once

#include <array>
#include <cstdint>

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Field lengths in digits: x, y and type 1 to 3, time 1 to 10, hit sound 1 to 2.
struct HitObjectFieldLengths {
  unsigned x, y, time, type, hit_sound;
};

inline constexpr unsigned hit_object_pattern_count = 540;

// Mixed-radix index over (x, y, time, type, hit sound), hit sound the fastest digit.
constexpr unsigned hit_object_pattern_index(HitObjectFieldLengths lengths) {
  return 180 * (lengths.x - 1) + 60 * (lengths.y - 1) + 6 * (lengths.time - 1) +
         2 * (lengths.type - 1) + (lengths.hit_sound - 1);
}

constexpr HitObjectFieldLengths hit_object_pattern_lengths(unsigned index) {
  return {index / 180 + 1, index / 60 % 3 + 1, index / 6 % 10 + 1, index / 2 % 3 + 1,
          index % 2 + 1};
}

// One entry: output dword k of the permuted window is input dword dwords[k]; then each 16-byte
// half is shuffled on its own by bytes (0 to 15: that byte of the half, 0x80: zero).
struct alignas(32) HitObjectPattern {
  std::uint32_t dwords[8];
  std::uint8_t bytes[32];
};
static_assert(sizeof(HitObjectPattern) == 64);

using HitObjectPatternTable = std::array<HitObjectPattern, hit_object_pattern_count>;

namespace pattern_builder {

// The input dwords routed into one half, in the order they are first needed.
struct HalfGroups {
  unsigned group[4] = {};
  unsigned count = 0;
};

// Routes window byte source to image byte target, adding the source's dword to the target's
// half when it is not the last one added (sources arrive in ascending order per half). A fifth
// dword in a half indexes past group[3]: constant evaluation fails, so no bad table compiles.
constexpr void route(HitObjectPattern &entry, HalfGroups (&halves)[2], unsigned source,
                     unsigned target) {
  HalfGroups &half = halves[target / 16];
  unsigned group = source / 4;
  if (half.count == 0 || half.group[half.count - 1] != group)
    half.group[half.count++] = group;
  entry.bytes[target] = static_cast<std::uint8_t>(4 * (half.count - 1) + source % 4);
}

// Routes a field of length digits starting at window byte first so that its last digit lands
// on image byte last.
constexpr void route_field(HitObjectPattern &entry, HalfGroups (&halves)[2], unsigned first,
                           unsigned length, unsigned last) {
  for (unsigned i = 0; i < length; ++i)
    route(entry, halves, first + i, last + 1 - length + i);
}

constexpr unsigned distinct_groups(unsigned first, unsigned last) {
  return last / 4 - first / 4 + 1;
}

// True when the digits of x, y, type and hit sound lie in more than four dwords.
constexpr bool hit_sound_splits(HitObjectFieldLengths l) {
  if (l.hit_sound != 2)
    return false;
  unsigned y0 = l.x + 1, type0 = y0 + l.y + 1 + l.time + 1, sound0 = type0 + l.type + 1;
  unsigned groups = distinct_groups(0, y0 + l.y - 1);
  groups += distinct_groups(type0, sound0 + l.hit_sound - 1);
  return groups > 4;
}

constexpr HitObjectPattern make_pattern(unsigned index) {
  HitObjectFieldLengths l = hit_object_pattern_lengths(index);
  unsigned y0 = l.x + 1, time0 = y0 + l.y + 1, type0 = time0 + l.time + 1;
  unsigned sound0 = type0 + l.type + 1;
  HitObjectPattern entry{};
  for (std::uint8_t &b : entry.bytes)
    b = 0x80;
  HalfGroups halves[2];
  route_field(entry, halves, 0, l.x, 3);
  route_field(entry, halves, y0, l.y, 7);
  route_field(entry, halves, type0, l.type, 11);
  if (hit_sound_splits(l)) {
    route(entry, halves, sound0, 14);
    route_field(entry, halves, time0, l.time, 31);
    route(entry, halves, sound0 + 1, 19);
  } else {
    route_field(entry, halves, sound0, l.hit_sound, 15);
    route_field(entry, halves, time0, l.time, 31);
  }
  for (unsigned k = 0; k < 4; ++k) {
    entry.dwords[k] = halves[0].group[k];
    entry.dwords[4 + k] = halves[1].group[k];
  }
  return entry;
}

constexpr HitObjectPatternTable make_table() {
  HitObjectPatternTable table{};
  for (unsigned i = 0; i < hit_object_pattern_count; ++i)
    table[i] = make_pattern(i);
  return table;
}

constexpr bool entry_is(const HitObjectPattern &entry, const std::array<std::uint32_t, 8> &dwords,
                        const std::array<std::uint8_t, 32> &bytes) {
  for (unsigned i = 0; i < 8; ++i)
    if (entry.dwords[i] != dwords[i])
      return false;
  for (unsigned i = 0; i < 32; ++i)
    if (entry.bytes[i] != bytes[i])
      return false;
  return true;
}

} // namespace pattern_builder

alignas(32) inline constexpr HitObjectPatternTable hit_object_pattern_table =
    pattern_builder::make_table();

// Rows that pin the builder: the shortest pattern, the most common one (3, 3, 5, 1, 1) and the
// longest, whose hit sound is split across the halves.
static_assert(pattern_builder::entry_is(hit_object_pattern_table[0], {0, 1, 2, 0, 1, 0, 0, 0},
                                        {0x80, 0x80, 0x80, 0x00, 0x80, 0x80, 0x80, 0x02,
                                         0x80, 0x80, 0x80, 0x06, 0x80, 0x80, 0x80, 0x08,
                                         0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                         0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}));
static_assert(pattern_builder::entry_is(hit_object_pattern_table[504], {0, 1, 3, 4, 2, 3, 0, 0},
                                        {0x80, 0x00, 0x01, 0x02, 0x80, 0x04, 0x05, 0x06,
                                         0x80, 0x80, 0x80, 0x0a, 0x80, 0x80, 0x80, 0x0c,
                                         0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                         0x80, 0x80, 0x80, 0x00, 0x01, 0x02, 0x03, 0x04}));
static_assert(pattern_builder::entry_is(hit_object_pattern_table[539], {0, 1, 4, 5, 2, 3, 4, 6},
                                        {0x80, 0x00, 0x01, 0x02, 0x80, 0x04, 0x05, 0x06,
                                         0x80, 0x0b, 0x0c, 0x0d, 0x80, 0x80, 0x0f, 0x80,
                                         0x80, 0x80, 0x80, 0x0c, 0x80, 0x80, 0x00, 0x01,
                                         0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}));

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
