#include "hitobjects/point_reader.h"

#include <cmath>

#include "hitobjects/coordinates.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"

#if VESK_HAS_AVX2
#include "hitobjects/decimal_items.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// The coordinate in the n bytes at offset at, a short decimal, or false.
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
// at + stop, one number after the other. Kept out of line: the plain items are read in groups.
[[gnu::noinline]] bool read_decimal_item(const LineMasks &m, unsigned at, unsigned colon,
                                         unsigned stop, const char *end, PathPoint &point) {
  return read_decimal_coordinate(m, at + 1, colon - 1, end, point.x) &&
         read_decimal_coordinate(m, at + colon + 1, stop - colon - 1, end, point.y);
}

} // namespace

PointRun finish_point_run(LineMasks &m, PointRun run, unsigned at, const char *line_end,
                          const char *end, bool truncate, PathPoint *out, std::uint64_t room,
                          [[maybe_unused]] bool group_tried) {
#if VESK_HAS_AVX2
  using namespace point_run_detail;
#endif
  for (;;) { // once per window
#if VESK_HAS_AVX2
    PlainItemMasks plain{};
    bool plain_made = false; // the masks are made for the first group tried in the window
#endif
    for (;;) { // from each item that is not plain
      if (run.count == room)
        return run;
#if VESK_HAS_AVX2
      if (group_tried) {
        group_tried = false;
      } else if (may_be_plain(m, at)) {
        if (!plain_made) {
          plain = plain_item_masks(m, end);
          plain_made = true;
        }
        if (const std::uint64_t taken =
                read_plain_items(m, plain, at, out + run.count, room - run.count)) {
          run.count += taken;
          run.next = m.base + at;
          if (has_bit(m.commas, at) || run.count == room)
            return run; // the ',' that ends the path, or no room left
        }
      }
#endif
      // One item that is not plain, or that the window cuts: its ':' and stop are the next two
      // separators after its '|' (bit 0).
      const std::uint64_t separators = (m.colons | m.bars | m.commas | m.beyond_line) >> at;
      const std::uint64_t after_bar = separators & ~std::uint64_t{1};
      const std::uint64_t colon_bit = after_bar & (0 - after_bar);
      const std::uint64_t rest = after_bar & (after_bar - 1);
      const std::uint64_t stop_bit = rest & (0 - rest);
      if (stop_bit == 0 && move_window(m, at, run.next, line_end, end))
        break;
      if ((colon_bit & (m.colons >> at)) == 0 || (stop_bit & ((m.bars | m.commas) >> at)) == 0)
        return run;
      const auto colon = static_cast<unsigned>(__builtin_ctzll(colon_bit));
      const auto stop = static_cast<unsigned>(__builtin_ctzll(stop_bit));
#if VESK_HAS_AVX2
      if (!read_decimal_pair_item(m, at, colon, stop, end, truncate, out[run.count]))
#endif
      {
        PathPoint point;
        if (!read_decimal_item(m, at, colon, stop, end, point))
          return run;
        if (truncate)
          point = {truncate_toward_zero(point.x), truncate_toward_zero(point.y)};
        out[run.count] = point;
      }
      ++run.count;
      run.next += stop;
      if ((stop_bit & (m.bars >> at)) == 0)
        return run; // the ',' that ends the path
      at += stop;
    }
  }
}

PointRun start_point_run(LineMasks &m, const char *bar, const char *line_end, const char *end,
                         bool truncate, PathPoint *out, std::uint64_t room) {
  const unsigned at = window_offset(m, bar, line_end, end, 1);
  return finish_point_run(m, {bar, 0}, at, line_end, end, truncate, out, room, false);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
