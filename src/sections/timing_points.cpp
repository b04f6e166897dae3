#include "sections/timing_points.h"

#include "text/line_scanner.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Not read yet: skipped like an unrequested section.
// Reads [TimingPoints] from begin (after its header); returns the next header's start, or end.
const char *parse_timing_points_section(BeatmapRecord &record, std::uint64_t &timing_point_count,
                                        const char *begin, const char *end,
                                        std::int32_t time_offset) {
  (void)record; (void)timing_point_count; (void)time_offset;
  return skip_to_next_header(begin, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
