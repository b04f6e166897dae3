// The line rules every reader shares: terminators, empty, blank and comment lines, headers.
#pragma once

#include <cstddef>

#include "implementation_types.h"
#include "text/byte_search.h"
#include "text/char_class.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The start of the line after a line that ends at terminator (a CR, an LF, or end).
inline const char *after_terminator(const char *terminator, const char *end) {
  if (terminator == end)
    return end;
  if (*terminator == '\r' && terminator + 1 < end && terminator[1] == '\n')
    return terminator + 2;
  return terminator + 1;
}

inline Line line_ending_at(const char *pos, const char *terminator, const char *end) {
  return {pos, static_cast<std::size_t>(terminator - pos), after_terminator(terminator, end)};
}

// The line that starts at pos (pos before end).
inline Line next_line(const char *pos, const char *end) {
  return line_ending_at(pos, find_line_terminator(pos, end), end);
}

inline Line next_line_plain(const char *pos, const char *end) {
  return line_ending_at(pos, find_line_terminator_plain(pos, end), end);
}

// '[' first, at least two bytes once trailing tabs and spaces are dropped, ']' last.
inline bool is_header_line(const char *start, std::size_t length) {
  if (length == 0 || start[0] != '[')
    return false;
  while (length > 0 && is_blank(start[length - 1]))
    --length;
  return length >= 2 && start[length - 1] == ']';
}

// Blank (white space only) or a comment ("//" after optional white space).
inline bool is_blank_or_comment(const char *start, std::size_t length) {
  const char *end = start + length;
  const char *p = skip_white_space(start, end);
  return p == end || (end - p >= 2 && p[0] == '/' && p[1] == '/');
}

// Hands every content line between begin and the next header to handler(start, length), in
// file order, leading white space included; returns the next header line's start, or end.
template <class Handler>
const char *scan_section_lines(const char *begin, const char *end, Handler &&handler) {
  const char *pos = begin;
  while (pos < end) {
    if (*pos == '\r' || *pos == '\n') {
      ++pos;
      continue;
    }
    Line line = next_line(pos, end);
    if (is_header_line(line.start, line.length))
      return pos;
    if (!is_blank_or_comment(line.start, line.length))
      handler(line.start, line.length);
    pos = line.next;
  }
  return end;
}

// The start of the first header line at or after pos (a line start, or end), or end. Only '['
// bytes at line starts are looked at.
const char *skip_to_next_header(const char *pos, const char *end);
const char *skip_to_next_header_plain(const char *pos, const char *end);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
