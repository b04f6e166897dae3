// The slider path's point items '|x:y' read from the line's byte masks: item boundaries from the
// separator masks, numbers from the digit masks, several digits at a time; or a decline.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "hitobjects/line_masks.h"
#include "implementation_types.h"
#include "text/block_load.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "number/digit_vectors.h"
#include "number/vector_constants.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2
namespace point_run_detail {

// A plain item is '|', x, ':', y and its stop ('|' or ','), x and y each 1 to 4 digits. These
// masks of a window, made once per window, show how far from a '|' the plain items run.
struct PlainItemMasks {
  std::uint64_t separators; // ':' '|' ',' in the line
  std::uint64_t stops;      // '|' ',' in the line
  std::uint64_t breaks;     // bytes that no run of plain items reaches
};

// A run of plain items ends before its first break: a non-digit that is no separator (every
// byte from the line's end on is one), a separator right after a non-digit (an empty number),
// the fifth digit in a row, the byte after a ',' (the path ends there), and the last 16 bytes
// of the buffer, so that the 16 bytes read after each '|' of the run lie in the buffer.
[[gnu::always_inline]] inline PlainItemMasks plain_item_masks(const LineMasks &m, const char *end) {
  const std::uint64_t separators = m.colons | m.bars | m.commas;
  const std::uint64_t non_digits = m.non_digits;
  // A non-digit among the last five bytes, or none: the fifth digit in a row.
  std::uint64_t recent = non_digits | non_digits << 1;
  recent |= recent << 2 | non_digits << 4;
  std::uint64_t breaks =
      (non_digits & ~separators) | (non_digits & non_digits << 1) | ~recent | m.commas << 1;
  const std::size_t left = bytes_left(m.base, end);
  if (left < line_window + 16)
    breaks |= ~low_bits(left < 16 ? 0 : left - 16);
  return {separators, m.bars | m.commas, breaks};
}

// False when the item whose '|' is at window offset at has a byte other than a digit or a
// separator before its stop (a '.', a '-', a letter, the line's end): a quick look that spares
// the items of a fractional path the group's masks and attempt. True is no promise.
inline bool may_be_plain(const LineMasks &m, unsigned at) {
  const std::uint64_t separators = m.colons | m.bars | m.commas;
  const std::uint64_t after_bar = (separators >> at) & ~std::uint64_t{1};
  const std::uint64_t to_stop = _blsmsk_u64(_blsr_u64(after_bar));
  return ((_andn_u64(separators, m.non_digits) >> at) & to_stop) == 0;
}

// Shuffle of the 16 bytes after a plain item's '|' that right-aligns x in bytes 0-3 and y in
// bytes 4-7 and zeroes the rest (an index with its top bit set writes 0); row 4 * (x digits -
// 1) + y digits - 1.
using ItemShuffle = std::array<std::int8_t, 16>;

constexpr std::array<ItemShuffle, 16> make_item_shuffles() {
  std::array<ItemShuffle, 16> rows{};
  for (int x = 1; x <= 4; ++x) {
    for (int y = 1; y <= 4; ++y) {
      ItemShuffle &row = rows[static_cast<std::size_t>(4 * (x - 1) + y - 1)];
      for (int j = 0; j < 16; ++j)
        row[static_cast<std::size_t>(j)] = -128;
      for (int j = 4 - x; j < 4; ++j)
        row[static_cast<std::size_t>(j)] = static_cast<std::int8_t>(x - 4 + j);
      for (int j = 4 - y; j < 4; ++j)
        row[static_cast<std::size_t>(4 + j)] = static_cast<std::int8_t>(x + 1 + y - 4 + j);
    }
  }
  return rows;
}

// The shuffle row of a plain item, times 16, looked up by the separator bits of the 10 bytes
// after its '|' (bit j for byte j + 1 of the item; bits past the stop are the next item's and
// change nothing). Patterns that no plain item has are zero. One shift and a byte load per
// item, where the row index from the colon's and stop's offsets took four more instructions.
// One object, so that one register reaches both tables.
constexpr unsigned item_pattern_bits = 10;

struct ItemTables {
  std::array<ItemShuffle, 16> shuffles;
  std::array<std::uint8_t, 1 << item_pattern_bits> row_offsets;
};

constexpr ItemTables make_item_tables() {
  ItemTables tables{make_item_shuffles(), {}};
  for (unsigned pattern = 0; pattern < tables.row_offsets.size(); ++pattern) {
    unsigned colon = 1; // offsets from the '|'
    while (colon <= item_pattern_bits && ((pattern >> (colon - 1)) & 1) == 0)
      ++colon;
    unsigned stop = colon + 1;
    while (stop <= item_pattern_bits && ((pattern >> (stop - 1)) & 1) == 0)
      ++stop;
    const unsigned x = colon - 1, y = stop - colon - 1; // digits
    if (x >= 1 && x <= 4 && y >= 1 && y <= 4)
      tables.row_offsets[pattern] = static_cast<std::uint8_t>(16 * (4 * (x - 1) + y - 1));
  }
  return tables;
}

alignas(64) inline constexpr ItemTables item_tables = make_item_tables();
constexpr std::int8_t none = -128;
static_assert(item_tables.shuffles[0] == ItemShuffle{none, none, none, 0, none, none, none, 2, none,
                                                     none, none, none, none, none, none,
                                                     none}); // |1:2
static_assert(item_tables.shuffles[6] == ItemShuffle{none, none, 0, 1, none, 3, 4, 5, none, none,
                                                     none, none, none, none, none,
                                                     none}); // |12:345
static_assert(item_tables.shuffles[15] == ItemShuffle{0, 1, 2, 3, 5, 6, 7, 8, none, none, none,
                                                      none, none, none, none, none}); // |1234:5678
static_assert(item_tables.row_offsets[0b1010] == 0);                                  // |1:2|
static_assert(item_tables.row_offsets[0b1111000100] == 16 * 6);  // |12:345| and more after it
static_assert(item_tables.row_offsets[0b1000010000] == 16 * 15); // |1234:5678|

// The digits of the plain item whose '|' is at window offset bar, in ItemShuffle's layout; bar
// moves on to its stop. later_separators: the window's separators after bar's, bit i for byte
// i + 1. rest: the separators not yet taken, the item's ':' and stop the lowest two; the stop is
// taken from it (blsr, tzcnt) rather than from the table, so that the chain from one item to
// the next is two blsr and not a table load: a long path of plain items is read at the speed
// of the shuffles, not of the loads' latency.
inline __m128i take_item_slots(const char *base, std::uint64_t later_separators,
                               std::uint64_t &rest, std::uint64_t &bar) {
  // After the run's last stop bar is 64 (tzcnt of nothing): read_plain_groups fills its last
  // group's slots past the run from offset 0, whose 16 bytes lie in the buffer as the run's
  // first item's do. Their values are never counted.
  const std::uint64_t from = bar & (line_window - 1);
  const std::uint64_t pattern = (later_separators >> from) & ((1u << item_pattern_bits) - 1);
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + from + 1));
  const auto *row = reinterpret_cast<const char *>(item_tables.shuffles.data()) +
                    item_tables.row_offsets[pattern];
  const std::uint64_t from_stop = _blsr_u64(rest);
  bar = _tzcnt_u64(from_stop);
  rest = _blsr_u64(from_stop);
  return _mm_shuffle_epi8(text, _mm_load_si128(reinterpret_cast<const __m128i *>(row)));
}

// Eight slots of four right-aligned digits (zeros before them) as floats.
inline __m256 slot_values(__m256i slots) {
  const __m256i digits = _mm256_and_si256(slots, vector_constants.low_nibble_bytes);
  return _mm256_cvtepi32_ps(join_digit_quads(digits));
}

// The next four items from the stop at bar: converted at once and stored as eight floats from
// values; bar and rest move past the fourth (take_item_slots).
[[gnu::always_inline]] inline void store_group_of_four(const char *base, std::uint64_t separators,
                                                       std::uint64_t &rest, std::uint64_t &bar,
                                                       float *values) {
  const __m128i item0 = take_item_slots(base, separators, rest, bar);
  const __m128i item1 = take_item_slots(base, separators, rest, bar);
  const __m128i item2 = take_item_slots(base, separators, rest, bar);
  const __m128i item3 = take_item_slots(base, separators, rest, bar);
  const __m256i slots =
      _mm256_set_m128i(_mm_unpacklo_epi64(item2, item3), _mm_unpacklo_epi64(item0, item1));
  _mm256_storeu_ps(values, slot_values(slots));
}

// The run of plain items from the '|' at window offset at: the separators after that '|' up to
// the run's first break, and how many items come in turn among them.
struct PlainRun {
  std::uint64_t separators;
  std::uint64_t items;
};

[[gnu::always_inline]] inline PlainRun plain_run(const PlainItemMasks &plain, unsigned at) {
  const std::uint64_t after_bar = ~std::uint64_t{1} << at;
  const auto cut = static_cast<unsigned>(_tzcnt_u64(plain.breaks & after_bar));
  const std::uint64_t separators = _bzhi_u64(plain.separators & after_bar, cut);
  // Bit j is clear while the j-th separator comes in turn: a ':' at even j, a stop at odd j.
  const std::uint64_t out_of_turn = _pext_u64(plain.stops, separators) ^ 0xAAAAAAAAAAAAAAAA;
  return {separators, _tzcnt_u64(out_of_turn) / 2};
}

// Stores the plain items from the '|' at window offset at, at most room of them, and moves at
// to the stop of the last one stored; returns how many it stored. Every item's bounds come from
// the separator mask, apart from the items before it: four items are converted at once.
[[gnu::always_inline]] inline std::uint64_t read_plain_items(const LineMasks &m,
                                                             const PlainItemMasks &plain,
                                                             unsigned &at, PathPoint *out,
                                                             std::uint64_t room) {
  const PlainRun run = plain_run(plain, at);
  const std::uint64_t items = std::min<std::uint64_t>(run.items, room);
  std::uint64_t rest = run.separators;
  const std::uint64_t separators = run.separators >> 1; // bit i for byte i + 1, as read
  const char *const base = m.base;                      // not reloaded after each store to out
  auto *values = reinterpret_cast<float *>(out);
  std::uint64_t bar = at, left = items;
  for (; left >= 4; left -= 4, values += 8) {
    store_group_of_four(base, separators, rest, bar, values);
  }
  if (left >= 2) {
    const __m128i item0 = take_item_slots(base, separators, rest, bar);
    const __m128i item1 = take_item_slots(base, separators, rest, bar);
    const __m256i slots = _mm256_castsi128_si256(_mm_unpacklo_epi64(item0, item1));
    _mm_storeu_ps(values, _mm256_castps256_ps128(slot_values(slots)));
    left -= 2, values += 4;
  }
  if (left == 1) {
    const __m256i slots = _mm256_castsi128_si256(take_item_slots(base, separators, rest, bar));
    _mm_storel_pi(reinterpret_cast<__m64 *>(values), _mm256_castps256_ps128(slot_values(slots)));
  }
  // at was in the window and every stop lies in it: told so, the callers' tests of at (has_bit,
  // the window's end) lose their range checks.
  if (bar >= line_window)
    __builtin_unreachable();
  at = static_cast<unsigned>(bar);
  return items;
}

// A window's worth of points: as many as plain items fit in 64 bytes ('|', digit, ':', digit).
constexpr std::uint64_t window_items = line_window / 4;

// read_plain_items for a caller with room for window_items points from out: the items go four
// at a time, a whole group converted and stored even where the run ends within it (the slots
// after its last item are past the points' count, in the room), so that the loop turns once
// per group of four and not once per item: the number of items varies from path to path and
// would be mispredicted. The run's end comes from its separators, not from the item loop.
[[gnu::always_inline]] inline std::uint64_t
read_plain_groups(const LineMasks &m, const PlainItemMasks &plain, unsigned &at, PathPoint *out) {
  const PlainRun run = plain_run(plain, at);
  if (run.items == 0)
    return 0;
  // The last item's stop: the run's separator 2 * items - 1 (counting from 0).
  const auto last_stop = static_cast<unsigned>(
      _tzcnt_u64(_pdep_u64(std::uint64_t{1} << (2 * run.items - 1), run.separators)));
  std::uint64_t rest = run.separators;
  const std::uint64_t separators = run.separators >> 1; // bit i for byte i + 1, as read
  const char *const base = m.base;
  auto *values = reinterpret_cast<float *>(out);
  std::uint64_t bar = at;
  for (std::uint64_t left = run.items;; left -= 4, values += 8) {
    store_group_of_four(base, separators, rest, bar, values);
    if (left <= 4)
      break;
  }
  if (last_stop >= line_window)
    __builtin_unreachable();
  at = last_stop;
  return run.items;
}

} // namespace point_run_detail
#endif

// The run from the item at window offset at on, where the first group did not end it: the
// items that are not plain, one at a time, the windows after the first, and the groups between
// them. Out of line, so that the usual run, one group up to the path's ',', does not pay for
// the registers and stack of the one-item reader. group_tried: the plain items from at were
// just tried.
PointRun finish_point_run(LineMasks &m, PointRun run, unsigned at, const char *line_end,
                          const char *end, bool truncate, PathPoint *out, std::uint64_t room,
                          bool group_tried);

// The run from bar where the first group is not tried: no room, or bar outside the window.
PointRun start_point_run(LineMasks &m, const char *bar, const char *line_end, const char *end,
                         bool truncate, PathPoint *out, std::uint64_t room);

// Reads the items from bar (a '|') while each is two short decimals x ':' y followed by '|' or
// ',', storing at most room points from out, truncated toward zero when truncate is set. Stops,
// without error, at the first item it does not read itself (a curve change, white space, a long
// number, ...): the plain reader takes that one. Only bytes before line_end are looked at; no
// load reaches end (the end of the host's buffer). m may move to a later window.
//
// The usual run, one group of plain items up to the path's ',', inline; the rest out of line.
// (The slider reader's usual path takes its groups with read_plain_items directly.)
[[gnu::always_inline]] inline PointRun read_point_run(LineMasks &m, const char *bar,
                                                      const char *line_end, const char *end,
                                                      bool truncate, PathPoint *out,
                                                      std::uint64_t room) {
#if VESK_HAS_AVX2
  const auto offset = static_cast<std::size_t>(bar - m.base);
  if (offset < line_window && room != 0) {
    using namespace point_run_detail;
    auto at = static_cast<unsigned>(offset);
    const std::uint64_t taken = read_plain_items(m, plain_item_masks(m, end), at, out, room);
    const PointRun run{m.base + at, taken};
    if (taken != 0 && (has_bit(m.commas, at) || taken == room))
      return run;
    return finish_point_run(m, run, at, line_end, end, truncate, out, room, true);
  }
#endif
  return start_point_run(m, bar, line_end, end, truncate, out, room);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
