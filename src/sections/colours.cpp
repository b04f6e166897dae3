#include "sections/colours.h"

#include "text/line_scanner.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Not read yet: skipped like an unrequested section.
// Reads [Colours] from begin (after its header); returns the next header's start, or end.
const char *parse_colours_section(const char *begin, const char *end, BeatmapRecord &record,
                                  std::uint64_t &colour_count) {
  (void)record; (void)colour_count;
  return skip_to_next_header(begin, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
