// The line rules every reader shares: terminators, empty, blank and comment lines, headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "implementation_types.h"
#include "text/byte_search.h"
#include "text/char_class.h"

#if VESK_HAS_AVX2
#include "text/block_masks.h"
#endif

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

// A content line as the section loop hands it to a reader. In the AVX2 implementation the loop
// looked for the line's end first in first_block, the 32 bytes from its start (those at or
// beyond buffer_end read as 0), so a reader that looks at the same bytes again takes them from
// there.
struct SectionLine {
  const char *start;
  std::size_t length;     // terminator excluded
  const char *buffer_end; // the end of the host's buffer: it bounds loads, it decides nothing
#if VESK_HAS_AVX2
  __m256i first_block;
  // Bit i set when byte i of first_block lies at or beyond the line's end: 0 when the line is
  // 32 bytes or longer.
  std::uint32_t past_line;
#endif
};

#if VESK_HAS_AVX2
// The first CR or LF in [p, end), or end, where fewer than 32 bytes are left after p: out of
// line, so that the copy of the last block keeps its spills out of the section loop.
const char *find_line_terminator_near_end(const char *p, const char *end);

// Bits t and up of a block's terminator mask hits, t its lowest set bit: the bytes from a
// line's terminator on.
inline std::uint32_t bits_from_first_terminator(std::uint32_t hits) { return -_blsi_u32(hits); }
inline std::uint64_t bits_from_first_terminator(std::uint64_t hits) { return -_blsi_u64(hits); }

// The offset of the next line's start in a block whose terminator mask hits is not zero: past
// the run of CR and LF bytes from the first terminator (a CR LF pair, and any empty lines after
// it in the block, which the section loop would skip byte by byte), at the first byte of the
// run's bits that is none; the block's width when the run fills the block.
inline unsigned after_first_terminator_run(std::uint32_t hits) {
  return _tzcnt_u32(_andn_u32(hits, bits_from_first_terminator(hits)));
}
inline unsigned after_first_terminator_run(std::uint64_t hits) {
  return static_cast<unsigned>(_tzcnt_u64(_andn_u64(hits, bits_from_first_terminator(hits))));
}

// The first CR or LF at or after p (p at most end), or end, and in next where the line after
// it starts: 64 bytes at a time while they last, each 32-byte half through the same table as
// terminator_mask and nothing built per call, then 32 bytes.
inline const char *find_line_terminator_after(const char *p, const char *end, const char *&next) {
  for (; bytes_left(p, end) >= 64; p += 64) {
    const std::uint64_t hits =
        join_masks(terminator_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))),
                   terminator_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))));
    if (hits != 0) {
      next = p + after_first_terminator_run(hits);
      return p + _tzcnt_u64(hits);
    }
  }
  if (bytes_left(p, end) >= 32) {
    const std::uint32_t hits =
        terminator_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    if (hits != 0) {
      next = p + after_first_terminator_run(hits);
      return p + _tzcnt_u32(hits);
    }
    p += 32;
  }
  const char *terminator = find_line_terminator_near_end(p, end);
  next = after_terminator(terminator, end);
  return terminator;
}
#endif

// The content line at pos (pos before end) and where the line after it starts.
inline SectionLine find_section_line(const char *pos, const char *end, const char *&next) {
#if VESK_HAS_AVX2
  const __m256i block = load_block32(pos, end);
  const std::uint32_t hits = terminator_mask(block);
  // The zero fill holds no terminator, so a hit always lies inside the buffer.
  if (hits != 0) {
    next = pos + after_first_terminator_run(hits);
    return {pos, _tzcnt_u32(hits), end, block, bits_from_first_terminator(hits)};
  }
  if (bytes_left(pos, end) < 32) {
    next = end;
    const auto length = static_cast<unsigned>(bytes_left(pos, end));
    return {pos, length, end, block, bits_from(length)};
  }
  const char *terminator = end;
  next = end;
  if (bytes_left(pos, end) > 32)
    terminator = find_line_terminator_after(pos + 32, end, next);
  return {pos, static_cast<std::size_t>(terminator - pos), end, block, 0};
#else
  const char *terminator = find_line_terminator(pos, end);
  next = after_terminator(terminator, end);
  return {pos, static_cast<std::size_t>(terminator - pos), end};
#endif
}

// The first byte at or after pos (a CR or LF before end) that is neither, or end: the vector
// implementation skips a run of empty lines 32 bytes at a time, the plain one a CR LF pair.
inline const char *after_empty_lines(const char *pos, const char *end) {
#if VESK_HAS_AVX2
  // The zero fill holds no terminator: the run stops at end.
  return pos + _tzcnt_u32(~terminator_mask(load_block32(pos, end)));
#else
  ++pos;
  return pos + (pos < end && *pos == '\n');
#endif
}

// One range test for every content line's first byte; the bit test only for the few below it.
inline bool is_line_terminator(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  return byte <= '\r' && ((1u << byte) & ((1u << '\r') | (1u << '\n'))) != 0;
}

// Only a line that opens with white space (or a byte below it), '/' or '[' can be blank, a
// comment or a header: every other line is content, known from its first byte.
inline bool may_be_skipped(char first) {
  return static_cast<unsigned char>(first) <= ' ' || first == '/' || first == '[';
}

// Whether the section's content lines open, as a rule, with a digit: such a line is then known
// as content from its first byte by one range test. A line that opens with white space or '/'
// and is content after all has its end searched twice, which such sections can afford.
enum class LineOpenings { any, digits };

// Hands every content line between begin and the next header to handler, in file order,
// leading white space included, as handler(const SectionLine &) or handler(start, length);
// returns the next header line's start, or end. Empty, blank and comment lines and the header
// are recognised from their first byte before a reader sees anything.
template <LineOpenings openings = LineOpenings::any, class Handler>
const char *scan_section_lines(const char *begin, const char *end, Handler &&handler) {
  for (const char *pos = begin, *next; pos < end; pos = next) {
    const char first = *pos;
    if (openings == LineOpenings::any || !is_digit(first)) {
      if (is_line_terminator(first)) {
        next = after_empty_lines(pos, end);
        continue;
      }
      if (openings == LineOpenings::digits && may_be_skipped(first)) {
        const Line line = next_line(pos, end);
        if (first == '[' && is_header_line(line.start, line.length))
          return pos;
        if (is_blank_or_comment(line.start, line.length)) {
          next = line.next;
          continue;
        }
      }
    }
    const SectionLine line = find_section_line(pos, end, next);
    if (openings == LineOpenings::any && may_be_skipped(first)) {
      if (first == '[' && is_header_line(line.start, line.length))
        return pos;
      if (is_blank_or_comment(line.start, line.length))
        continue;
    }
    if constexpr (std::is_invocable_v<Handler &, const SectionLine &>)
      handler(line);
    else
      handler(line.start, line.length);
  }
  return end;
}

// The start of the first header line at or after pos (a line start, or end), or end. Only '['
// bytes at line starts are looked at.
const char *skip_to_next_header(const char *pos, const char *end);
const char *skip_to_next_header_plain(const char *pos, const char *end);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
