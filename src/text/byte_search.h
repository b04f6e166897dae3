// Searches for one byte (or a line terminator) in 32-byte blocks, each beside its plain twin.
// No search reads at or beyond end, and no byte at or beyond end is ever reported.
#pragma once

#include <cstddef>

#include "text/block_load.h"

namespace vesk {
inline namespace VESK_VARIANT {

// First c in [p, end), or end.
inline const char *find_byte_plain(const char *p, const char *end, char c) {
  while (p < end && *p != c)
    ++p;
  return p;
}

inline const char *find_byte_vector(const char *p, const char *end, char c) {
  for (; p < end; p += 32) {
    std::uint32_t hits = match_mask(load_block32(p, end), c);
    if (hits != 0) {
      std::size_t at = static_cast<std::size_t>(__builtin_ctz(hits));
      return at < bytes_left(p, end) ? p + at : end;
    }
  }
  return end;
}

inline const char *find_byte(const char *p, const char *end, char c) {
  if constexpr (fast_paths_enabled)
    return find_byte_vector(p, end, c);
  else
    return find_byte_plain(p, end, c);
}

// First CR or LF in [p, end), or end.
inline const char *find_line_terminator_plain(const char *p, const char *end) {
  while (p < end && *p != '\r' && *p != '\n')
    ++p;
  return p;
}

inline const char *find_line_terminator_vector(const char *p, const char *end) {
  for (; p < end; p += 32) {
    __m256i block = load_block32(p, end);
    std::uint32_t hits = match_mask(block, '\r') | match_mask(block, '\n');
    if (hits != 0) {
      std::size_t at = static_cast<std::size_t>(__builtin_ctz(hits));
      return at < bytes_left(p, end) ? p + at : end;
    }
  }
  return end;
}

inline const char *find_line_terminator(const char *p, const char *end) {
  if constexpr (fast_paths_enabled)
    return find_line_terminator_vector(p, end);
  else
    return find_line_terminator_plain(p, end);
}

} // namespace VESK_VARIANT
} // namespace vesk
