/*
 * Hands a timing-point line to the AVX2 readers when built with them; otherwise every line is
 * declined to the general reader.
 */
#include "sections/timing_point_fast_path.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2

bool try_fast_timing_point(const char *line, std::size_t length, std::uint64_t commas,
                           std::uint64_t non_digits, std::int32_t time_offset,
                           const char *buffer_end, TimingPoint &point) {
  using namespace timing_point_vector;
  if (length > 63)
    return false;
  char copy[64 + overread];
  // Reads in place when overread bytes follow the line inside the buffer; otherwise reads a
  // zero-padded copy, so no load passes buffer_end.
  const char *text =
      bytes_left(line, buffer_end) >= length + overread ? line : padded_copy(line, length, copy);
  // The inlined fast reader first, then the out-of-line one for fields it declines.
  return read_fast_timing_point(text, length, commas, non_digits, leading_field_shift(time_offset),
                                point) ||
         read_other_timing_point(text, length, commas, non_digits, time_offset, point);
}

#else

bool try_fast_timing_point(const char *, std::size_t, std::uint64_t, std::uint64_t, std::int32_t,
                           const char *, TimingPoint &) {
  return false;
}

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
