// The byte classes of the format (ASCII only) and the runs of them that readers step over.
#pragma once

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first byte at or after p that is not white space, or end.
inline const char *skip_white_space(const char *p, const char *end) {
  while (p < end && is_white_space(*p))
    ++p;
  return p;
}

// The first byte at or after p that is not a tab or space, or end.
inline const char *skip_blanks(const char *p, const char *end) {
  while (p < end && is_blank(*p))
    ++p;
  return p;
}

// end moved back over the white space that ends [begin, end).
inline const char *skip_white_space_back(const char *begin, const char *end) {
  while (end > begin && is_white_space(end[-1]))
    --end;
  return end;
}

// end moved back over the tabs and spaces that end [begin, end).
inline const char *skip_blanks_back(const char *begin, const char *end) {
  while (end > begin && is_blank(end[-1]))
    --end;
  return end;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
