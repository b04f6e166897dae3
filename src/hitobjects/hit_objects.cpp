#include "hitobjects/hit_objects.h"

#include "text/line_scanner.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Not read yet: skipped like an unrequested section.
// Reads [HitObjects] from begin (after its header); returns the next header's start, or end.
const char *parse_hit_objects_section(BeatmapRecord &record, HitObjectCounts &counts,
                                      const char *begin, const char *end,
                                      const HitObjectScanConstants &constants,
                                      std::int32_t time_offset) {
  (void)record; (void)counts; (void)constants; (void)time_offset;
  return skip_to_next_header(begin, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
