/*
 * Finds the next section header by testing only '[' bytes that begin a line, each confirmed by
 * reading its whole line against the header rule. The AVX2 path tests 32 bytes per step, the plain
 * path one byte at a time, and both return end when no header follows.
 */
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// pos itself counts as a line start, as the callers' contract says; any other byte does only after
// a CR or LF.
bool starts_line(const char *p, const char *pos) {
  return p == pos || p[-1] == '\r' || p[-1] == '\n';
}

#if VESK_HAS_AVX2
bool is_header_at(const char *p, const char *end) {
  Line line = next_line(p, end);
  return is_header_line(line.start, line.length);
}
#endif

bool is_header_at_plain(const char *p, const char *end) {
  Line line = next_line_plain(p, end);
  return is_header_line(line.start, line.length);
}

} // namespace

#if VESK_HAS_AVX2
const char *find_line_terminator_near_end(const char *p, const char *end) {
  return find_line_terminator(p, end);
}
#endif

const char *skip_to_next_header_plain(const char *pos, const char *end) {
  for (const char *p = pos; p < end; ++p) {
    if (*p == '[' && starts_line(p, pos) && is_header_at_plain(p, end))
      return p;
  }
  return end;
}

const char *skip_to_next_header(const char *pos, const char *end) {
#if !VESK_HAS_AVX2
  return skip_to_next_header_plain(pos, end);
#else
  for (const char *block = pos; block < end; block += 32) {
    // The mask keeps only hits that lie before end.
    std::uint32_t hits = match_mask(load_block32(block, end), '[') &
                         static_cast<std::uint32_t>(low_bits(bytes_left(block, end)));
    while (hits != 0) {
      const char *p = block + __builtin_ctz(hits);
      if (starts_line(p, pos) && is_header_at(p, end))
        return p;
      // Clears the lowest set bit, so the next '[' in the block is tried.
      hits &= hits - 1;
    }
  }
  return end;
#endif
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
