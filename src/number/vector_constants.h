// Broadcast constants of the vector number readers, kept in memory where the compiler does not
// see their values, so that each use is one memory operand. A constant the compiler knows is
// built again wherever it is used: GCC 12 makes a byte broadcast from an immediate (mov, vmovd,
// vpbroadcastb), two instructions more than the operand, even when the bytes sit in a table.
#pragma once

#include "config.h"

#if !VESK_HAS_AVX2
#error "vector_constants.h belongs to the vector readers"
#endif

#include <immintrin.h>

namespace vesk {
namespace VESK_IMPLEMENTATION {

struct VectorConstants {
  __m256i dot_bytes;           // '.'
  __m256i zero_bytes;          // '0': a digit's value is its byte minus this
  __m256i low_nibble_bytes;    // 0x0F: a digit's value is its byte and this
  __m256i float_midpoint_bits; // 1 << 28 in each 64-bit lane: the low 29 bits of a double
                               // halfway between two floats
};

// Defined in vector_constants.cpp, out of sight of every reader that uses it; constant
// initialised (no code runs to build it).
[[gnu::visibility("hidden")]] extern const VectorConstants vector_constants;

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
