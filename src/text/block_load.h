// The one way to read wide blocks near the end of the host's buffer: a block that would reach
// past the end is copied into a zero-filled local block instead. A zero byte is neither a line
// terminator nor a separator nor a digit, so it never changes a search or a shape test.
#pragma once

#include "config.h"

#if VESK_HAS_AVX2
#include <immintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The word loads below give the first byte of the text in a word's lowest byte only on a
// little-endian machine, and every digit, separator and shape test on such words relies on it:
// a big-endian build would parse wrongly, so it does not build.
static_assert(std::endian::native == std::endian::little,
              "the engines read text in little-endian words");

namespace vesk {
namespace VESK_IMPLEMENTATION {

inline std::size_t bytes_left(const char *p, const char *end) {
  return static_cast<std::size_t>(end - p);
}

#if VESK_HAS_AVX2
// The first n bytes from p (n below 32), then zeros. Out of line: the compiler aligns a local
// block to 32 bytes for vector loads, and every function that inlined this copy would realign
// its stack frame on every call, not only near the buffer's end.
[[gnu::noinline, gnu::cold]] inline __m256i load_partial_block32(const char *p, std::size_t n) {
  char block[32] = {};
  std::memcpy(block, p, n);
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block));
}

// 32 bytes from p; the bytes at or beyond end read as 0.
inline __m256i load_block32(const char *p, const char *end) {
  if (bytes_left(p, end) >= 32)
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  return load_partial_block32(p, bytes_left(p, end));
}

// 64 bytes from p, as two 32-byte halves; the bytes at or beyond end read as 0.
struct Block64 {
  __m256i low;
  __m256i high;
};

inline Block64 load_block64(const char *p, const char *end) {
  const std::size_t n = bytes_left(p, end);
  if (n >= 64)
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))};
  if (n >= 32) {
    // The call first: no vector register is live across it, so none is spilled.
    const __m256i high = load_partial_block32(p + 32, n - 32);
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), high};
  }
  return {load_partial_block32(p, n), _mm256_setzero_si256()};
}

// 16 bytes from p; the bytes at or beyond end read as 0.
inline __m128i load_block16(const char *p, const char *end) {
  if (bytes_left(p, end) >= 16)
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  alignas(16) char block[16] = {};
  std::memcpy(block, p, bytes_left(p, end));
  return _mm_load_si128(reinterpret_cast<const __m128i *>(block));
}

#endif

// 8 bytes from p, little-endian; the bytes at or beyond end read as 0. A copy of constant
// size is one load; only the last 7 bytes of the buffer take the variable-size copy.
inline std::uint64_t load_word8(const char *p, const char *end) {
  std::uint64_t word = 0;
  std::size_t n = bytes_left(p, end);
  if (n >= 8) {
    std::memcpy(&word, p, 8);
    return word;
  }
  std::memcpy(&word, p, n);
  return word;
}

// 4 bytes from p, little-endian; the bytes at or beyond end read as 0 (one load, as above).
inline std::uint32_t load_word4(const char *p, const char *end) {
  std::uint32_t word = 0;
  std::size_t n = bytes_left(p, end);
  if (n >= 4) {
    std::memcpy(&word, p, 4);
    return word;
  }
  std::memcpy(&word, p, n);
  return word;
}

// Unchecked loads, little-endian: only where the caller knows the 8 (4, 2) bytes from p to be
// readable, within a span whose length it checked or a margin known to follow the text.
inline std::uint64_t load_known_word8(const char *p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint32_t load_known_word4(const char *p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

inline std::uint16_t load_known_word2(const char *p) {
  std::uint16_t word;
  std::memcpy(&word, p, 2);
  return word;
}

#if VESK_HAS_AVX2
// Bit i set when byte i of the block equals byte i of needles: a broadcast byte made once before
// a loop, which a compiler otherwise builds again in each pass that also calls a function.
inline std::uint32_t match_mask(__m256i block, __m256i needles) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, needles)));
}

// Bit i set when byte i of the block equals c.
inline std::uint32_t match_mask(__m256i block, char c) {
  return match_mask(block, _mm256_set1_epi8(c));
}

// Four copies of a 64-bit lane, and 32 of a byte, as constant expressions: for broadcast
// constants defined in a source file of their own, out of sight of the readers that use them
// (GCC builds a broadcast whose value it sees again at each use, where a memory operand would do).
constexpr __m256i repeated_lanes(long long lane) { return __m256i{lane, lane, lane, lane}; }
constexpr __m256i repeated_bytes(unsigned char b) {
  return repeated_lanes(static_cast<long long>(0x0101010101010101 * std::uint64_t{b}));
}

#endif

// Bits 0 to n-1 set; all 64 when n is 64 or more (callers pass the bytes left in a buffer).
inline std::uint64_t low_bits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
