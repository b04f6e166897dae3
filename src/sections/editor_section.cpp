#include "sections/editor_section.h"

#include "text/line_scanner.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Not read yet: skipped like an unrequested section.
// Reads [Editor] from begin (after its header); returns the next header's start, or end.
const char *read_editor_section(const char *begin, const char *end, const EditorContext &context) {
  (void)context;
  return skip_to_next_header(begin, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
