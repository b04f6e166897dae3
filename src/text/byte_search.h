// Searches for one byte (or a line terminator): in 32-byte blocks in the AVX2 implementation,
// byte by byte in the generic one. No search reads at or beyond end, and no byte at or beyond
// end is ever reported.
#pragma once

#include <cstddef>

#include "text/block_load.h"

#if VESK_HAS_AVX2
#include "text/block_masks.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// First c in [p, end), or end.
inline const char *find_byte_plain(const char *p, const char *end, char c) {
  while (p < end && *p != c)
    ++p;
  return p;
}

#if VESK_HAS_AVX2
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

#endif

inline const char *find_byte(const char *p, const char *end, char c) {
#if VESK_HAS_AVX2
  return find_byte_vector(p, end, c);
#else
  return find_byte_plain(p, end, c);
#endif
}

#if VESK_HAS_AVX2
// First c in [p, line_end), or line_end. The blocks are loaded up to buffer_end (at or after
// line_end) and hits at or beyond line_end are dropped, so a line's last bytes need no copy into a
// padded block unless the buffer itself ends there.
inline const char *find_byte_in_line_vector(const char *p, const char *line_end,
                                            const char *buffer_end, char c) {
  for (; p < line_end; p += 32) {
    std::uint32_t hits = match_mask(load_block32(p, buffer_end), c);
    std::size_t left = bytes_left(p, line_end);
    if (left < 32)
      hits &= static_cast<std::uint32_t>(low_bits(left));
    if (hits != 0)
      return p + __builtin_ctz(hits);
  }
  return line_end;
}

#endif

// First c in [p, line_end), or line_end; buffer_end (at or after line_end) only bounds loads.
inline const char *find_byte_in_line(const char *p, const char *line_end, const char *buffer_end,
                                     char c) {
#if VESK_HAS_AVX2
  return find_byte_in_line_vector(p, line_end, buffer_end, c);
#else
  (void)buffer_end;
  return find_byte_plain(p, line_end, c);
#endif
}

// First CR or LF in [p, end), or end.
inline const char *find_line_terminator_plain(const char *p, const char *end) {
  while (p < end && *p != '\r' && *p != '\n')
    ++p;
  return p;
}

#if VESK_HAS_AVX2
inline const char *find_line_terminator_vector(const char *p, const char *end) {
  for (; p < end; p += 32) {
    __m256i block = load_block32(p, end);
    std::uint32_t hits = terminator_mask(block);
    if (hits != 0) {
      std::size_t at = static_cast<std::size_t>(__builtin_ctz(hits));
      return at < bytes_left(p, end) ? p + at : end;
    }
  }
  return end;
}

#endif

inline const char *find_line_terminator(const char *p, const char *end) {
#if VESK_HAS_AVX2
  return find_line_terminator_vector(p, end);
#else
  return find_line_terminator_plain(p, end);
#endif
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
