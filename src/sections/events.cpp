#include "sections/events.h"

#include "text/line_scanner.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Not read yet: skipped like an unrequested section.
// Reads [Events] from begin (after its header); returns the next header's start, or end.
const char *parse_events_section(BeatmapRecord &record, std::uint64_t &break_count,
                                 const char *begin, const char *end, std::int32_t time_offset) {
  (void)record; (void)break_count; (void)time_offset;
  return skip_to_next_header(begin, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
