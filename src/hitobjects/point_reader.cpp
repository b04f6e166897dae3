#include "hitobjects/point_reader.h"

#include <cmath>

#include "hitobjects/coordinates.h"
#include "number/digit_words.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"
#include "text/block_load.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// The coordinate in the n bytes at offset at, a short decimal (sign, point, more than four
// digits), or false.
bool read_decimal_coordinate(const LineMasks &m, unsigned at, unsigned n, const char *end,
                             float &out) {
  DecimalLayout layout;
  if (n == 0 || !masked_decimal_layout(m, at, n, layout))
    return false;
  ShortDecimal decimal = short_decimal_of_layout(m.base + at, layout, end);
  return decimal.end != nullptr && short_decimal_to_float(decimal, out) &&
         std::fabs(out) <= coordinate_bound;
}

// The item whose '|' is at offset at, with its ':' and its stop at offsets at + colon and
// at + stop, when a number is not 1 to 4 plain digits. Kept out of line: it is rare and heavy.
[[gnu::noinline]] bool read_decimal_item(const LineMasks &m, unsigned at, unsigned colon,
                                         unsigned stop, const char *end, PathPoint &point) {
  return read_decimal_coordinate(m, at + 1, colon - 1, end, point.x) &&
         read_decimal_coordinate(m, at + colon + 1, stop - colon - 1, end, point.y);
}

// x and y of an item whose 1-to-4-digit numbers end right before its ':' (offset colon from the
// '|') and its stop: x's digits moved to the top of bytes 0-3 and y's to the top of bytes 4-7,
// then both combined at once, as combine_four_digits does for one.
PathPoint plain_item_point(const char *bar, unsigned colon, unsigned stop) {
  const unsigned x_digits = colon - 1, y_digits = stop - colon - 1;
  // Both loads lie within the item: it is at least 4 bytes long after its '|'.
  const std::uint64_t x = load_known_word4(bar + 1) << (8 * (4 - x_digits));
  const std::uint64_t y = load_known_word4(bar + stop - 4) >> (8 * (4 - y_digits))
                                                                  << (8 * (4 - y_digits));
  std::uint64_t word = (x | y << 32) & 0x0F0F0F0F0F0F0F0F;
  word = ((word * 0xA01) >> 8) & 0x00FF00FF00FF00FF;     // 10 * 256 + 1: digit pairs
  word = ((word * 0x640001) >> 16) & 0x0000FFFF0000FFFF; // 100 * 65536 + 1: four digits
  return {static_cast<float>(static_cast<std::uint32_t>(word)),
          static_cast<float>(static_cast<std::uint32_t>(word >> 32))};
}

} // namespace

PointRun read_point_run(LineMasks &m, const char *bar, const char *line_end, const char *end,
                        bool truncate, PathPoint *out, std::uint64_t room) {
  PointRun run{bar, 0};
  // The window's masks from the current item's '|' (bit 0) on.
  unsigned at = window_offset(m, bar, line_end, end, 1);
  std::uint64_t colons = m.colons >> at, bars = m.bars >> at;
  std::uint64_t stops = (m.bars | m.commas) >> at;
  std::uint64_t separators = (m.colons | m.bars | m.commas | m.beyond_line) >> at;
  std::uint64_t non_digits = m.non_digits >> at;
  while (run.count < room) {
    // The next two separators after the '|' end x and y.
    const std::uint64_t after_bar = separators & ~std::uint64_t{1};
    const std::uint64_t colon_bit = after_bar & (0 - after_bar);
    const std::uint64_t rest = after_bar & (after_bar - 1);
    const std::uint64_t stop_bit = rest & (0 - rest);
    if (stop_bit == 0 && move_window(m, at, bar, line_end, end)) {
      colons = m.colons, bars = m.bars, stops = m.bars | m.commas;
      separators = m.colons | m.bars | m.commas | m.beyond_line, non_digits = m.non_digits;
      continue;
    }
    if ((colon_bit & colons) == 0 || (stop_bit & stops) == 0)
      return run;
    const unsigned colon = static_cast<unsigned>(__builtin_ctzll(colon_bit));
    const unsigned stop = static_cast<unsigned>(__builtin_ctzll(stop_bit));
    // Plain digits on both sides: the only non-digits up to the stop are the ':' and the stop.
    const bool plain = (non_digits & (2 * stop_bit - 2)) == (colon_bit | stop_bit);
    PathPoint point;
    if (plain && colon <= 5 && stop - colon <= 5 && colon >= 2 && stop - colon >= 2) {
      point = plain_item_point(bar, colon, stop);
    } else if (read_decimal_item(m, at, colon, stop, end, point)) {
      if (truncate)
        point = {truncate_toward_zero(point.x), truncate_toward_zero(point.y)};
    } else {
      return run;
    }
    out[run.count++] = point;
    bar += stop;
    run.next = bar;
    if ((stop_bit & bars) == 0)
      break; // the ',' that ends the path
    at += stop;
    colons >>= stop, bars >>= stop, stops >>= stop, separators >>= stop, non_digits >>= stop;
  }
  return run;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
