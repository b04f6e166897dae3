// Byte shuffles of the vector point reader. A point item '|x:y' with x of lx and y of ly digits
// (1 to 4 each) is turned into an 8-byte image: x right-aligned in bytes 0-3, y in bytes 4-7,
// every other byte 0; weights (10, 1) and then (100, 1) make the two numbers of it.
#pragma once

#include <array>
#include <cstdint>

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// 16 shuffle bytes: 0 to 15 pick that byte of the 16 from the item's '|', 0x80 gives 0.
struct alignas(16) PointShuffle {
  std::uint8_t bytes[16];
};

// Entry 4 * (lx - 1) + (ly - 1): one item, image in bytes 0-7, bytes 8-15 zero.
using PointShuffleTable = std::array<PointShuffle, 16>;

// Shuffle for `items` (1 or 2) consecutive items that all have lx and ly digits: item k starts
// at byte k * (lx + ly + 2) and its image goes to bytes 8k to 8k + 7.
constexpr PointShuffle make_point_shuffle(unsigned lx, unsigned ly, unsigned items) {
  PointShuffle shuffle{};
  for (std::uint8_t &b : shuffle.bytes)
    b = 0x80;
  for (unsigned k = 0; k < items; ++k) {
    unsigned from = k * (lx + ly + 2), to = 8 * k;
    for (unsigned i = 0; i < lx; ++i)
      shuffle.bytes[to + 4 - lx + i] = static_cast<std::uint8_t>(from + 1 + i);
    for (unsigned i = 0; i < ly; ++i)
      shuffle.bytes[to + 8 - ly + i] = static_cast<std::uint8_t>(from + lx + 2 + i);
  }
  return shuffle;
}

constexpr PointShuffleTable make_point_shuffle_table() {
  PointShuffleTable table{};
  for (unsigned i = 0; i < 16; ++i)
    table[i] = make_point_shuffle(i / 4 + 1, i % 4 + 1, 1);
  return table;
}

inline constexpr PointShuffleTable point_shuffle_table = make_point_shuffle_table();

namespace point_shuffle_check {
constexpr bool entry_is(const PointShuffle &entry, const std::array<std::uint8_t, 16> &bytes) {
  for (unsigned i = 0; i < 16; ++i)
    if (entry.bytes[i] != bytes[i])
      return false;
  return true;
}
} // namespace point_shuffle_check

static_assert(point_shuffle_check::entry_is(point_shuffle_table[0],
                                            {0x80, 0x80, 0x80, 1, 0x80, 0x80, 0x80, 3, 0x80, 0x80,
                                             0x80, 0x80, 0x80, 0x80, 0x80, 0x80}));
static_assert(point_shuffle_check::entry_is(point_shuffle_table[15],
                                            {1, 2, 3, 4, 6, 7, 8, 9, 0x80, 0x80, 0x80, 0x80, 0x80,
                                             0x80, 0x80, 0x80}));

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
