#include "hitobjects/point_reader.h"

#include <cmath>

#include "number/digit_words.h"
#include "number/short_decimal.h"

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

float truncated(float value) { return static_cast<float>(static_cast<std::int32_t>(value)); }

// The window is moved only when it ends before an item does: it must show the item's '|'.
constexpr unsigned usual_item = 1;

} // namespace

PointRun read_point_run(LineMasks &m, const char *bar, const char *line_end, const char *end,
                        bool truncate, PathPoint *out, std::uint64_t room) {
  PointRun run{bar, 0};
  unsigned at = window_offset(m, bar, line_end, end, usual_item);
  while (run.count < room) {
    // Bit 0 is the item's own '|'; the next two separators end x and y.
    const std::uint64_t colons = m.colons >> at;
    const std::uint64_t stops = (m.bars | m.commas) >> at;
    const std::uint64_t separators = (colons | stops | m.beyond_line >> at) & ~std::uint64_t{1};
    const std::uint64_t colon_bit = separators & (0 - separators);
    const std::uint64_t rest = separators & (separators - 1);
    const std::uint64_t stop_bit = rest & (0 - rest);
    if (stop_bit == 0 && move_window(m, at, bar, line_end, end))
      continue;
    if ((colon_bit & colons) == 0 || (stop_bit & stops) == 0)
      return run;
    const unsigned colon = static_cast<unsigned>(__builtin_ctzll(colon_bit));
    const unsigned stop = static_cast<unsigned>(__builtin_ctzll(stop_bit));
    // Plain digits on both sides: the only non-digits up to the stop are the ':' and the stop.
    const std::uint64_t non_digits = (m.non_digits >> at) & (2 * stop_bit - 1) & ~std::uint64_t{1};
    const unsigned x_digits = colon - 1, y_digits = stop - colon - 1;
    PathPoint point;
    if (non_digits == (colon_bit | stop_bit) && x_digits <= 4 && y_digits <= 4 && x_digits != 0 &&
        y_digits != 0) {
      point.x = static_cast<float>(combine_four_digits(load_word4(bar + 1, end), x_digits));
      point.y = static_cast<float>(combine_four_digits(load_word4(bar + colon + 1, end), y_digits));
    } else if (read_decimal_item(m, at, colon, stop, end, point)) {
      if (truncate)
        point = {truncated(point.x), truncated(point.y)};
    } else {
      return run;
    }
    out[run.count++] = point;
    bar += stop;
    run.next = bar;
    if ((stop_bit & (m.bars >> at)) == 0)
      break; // the ',' that ends the path
    at = window_offset(m, bar, line_end, end, usual_item);
  }
  return run;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
