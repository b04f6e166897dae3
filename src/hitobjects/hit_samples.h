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

// True when the span is an acceptable hit-sample field (an empty span is). Reads no byte
// outside the span.
bool is_valid_hit_sample(TextSpan span, HitSampleMode mode);

// True when the span is an acceptable edge-sets list for a slider with this slides value.
bool is_valid_edge_sets(TextSpan span, std::int32_t slides);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
