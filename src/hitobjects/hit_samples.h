// Validators of the sample fields of hit-object lines. The fields are stored as text; these
// only decide whether a line's sample fields are acceptable.
#pragma once

#include <cstdint>

#include "config.h"
#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Digit ':' digit ':' digit ':' digit ':' in the 8 bytes of a little-endian word.
inline bool is_sample_shape8(std::uint64_t word) {
  // XOR with ":0:0:0:0" turns the colons into 0 and the digits into 0 to 9.
  std::uint64_t x = word ^ 0x3A303A303A303A30;
  // Digit bytes are at most 0x0F here, so adding 6 cannot carry into the next byte; 10 to 15
  // become 0x10 to 0x15.
  return (x & 0xFF00FF00FF00FF00) == 0 && (x & 0x00F000F000F000F0) == 0 &&
         ((x + 0x0006000600060006) & 0x0010001000100010) == 0;
}

// True when the text at offset s of the bytes that two masks show (bit i for byte i) opens
// with four runs of 1 to 9 digits, each ended by ':': an acceptable hit-sample field whatever
// follows, and no run leaves the 32-bit range. non_digits has a bit for every byte that is not
// a digit, every byte from the line's end on and every bit past the bytes shown (those read as
// non-digits that are no colons, so a run the masks cut is never taken); colons a bit for every
// ':' of the line. s is at most 60, with at least four bits of non_digits at or above it.
inline bool proves_sample_fields(std::uint64_t non_digits, std::uint64_t colons, unsigned s) {
  const std::uint64_t rest = non_digits >> s;
  std::uint64_t separators = rest;
  const auto q1 = static_cast<std::uint32_t>(__builtin_ctzll(separators));
  separators &= separators - 1;
  const auto q2 = static_cast<std::uint32_t>(__builtin_ctzll(separators));
  separators &= separators - 1;
  const auto q3 = static_cast<std::uint32_t>(__builtin_ctzll(separators));
  separators &= separators - 1;
  const auto q4 = static_cast<std::uint32_t>(__builtin_ctzll(separators));
  // Byte lanes q1, then the gaps between separators (each 1 to 64, so no lane borrows): the
  // run lengths, plus one for all but the first. Below the minimum (1, 2, 2, 2) subtracting it
  // sets the lane's top bit (the carries of passing lanes are counted in the constant); above
  // the maximum (9, 10, 10, 10) adding 0x80 - (maximum + 1) does.
  const std::uint32_t d = q1 | q2 << 8 | q3 << 16 | q4 << 24;
  const std::uint32_t lanes = d - (d << 8);
  const std::uint32_t out_of_bounds = ((lanes + 0xFDFDFDFF) | (lanes + 0x75757576)) & 0x80808080;
  // The four separators must be colons: the masks agree up to the fourth.
  const std::uint64_t fourth = std::uint64_t{1} << q4;
  const std::uint64_t not_colons = (rest ^ (colons >> s)) & (fourth | (fourth - 1));
  return (out_of_bounds | not_colons) == 0;
}

// True when the span is an acceptable hit-sample field (an empty span is). Reads no byte
// outside the span.
bool is_valid_hit_sample(TextSpan span, HitSampleMode mode);

// True when the span is an acceptable edge-sets list for a slider with this slides value.
bool is_valid_edge_sets(TextSpan span, std::int32_t slides);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
