// Digit tests and digit combines on 8-byte (and 4-byte) little-endian words: the first byte of
// the text is the lowest byte of the word.
#pragma once

#include <cstdint>

#include "config.h"
#include "text/char_class.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Zero in exactly the bytes that are '0' to '9': a byte is a digit when its high nibble is 3
// and the high nibble of byte + 6 is 3. A carry out of the addition only disturbs bytes after
// the first non-digit.
inline std::uint64_t non_digit_bytes(std::uint64_t word) {
  constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0;
  constexpr std::uint64_t threes = 0x3030303030303030;
  return ((word & high_nibbles) ^ threes) | (((word + 0x0606060606060606) & high_nibbles) ^ threes);
}

// Number of leading digit bytes of the word, 0 to 8.
inline unsigned leading_digit_count(std::uint64_t word) {
  std::uint64_t non_digits = non_digit_bytes(word);
  return non_digits == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(non_digits)) / 8;
}

// Value of the first k digits of the word (1 <= k <= 8), first digit most significant.
inline std::uint64_t combine_eight_digits(std::uint64_t word, unsigned k) {
  word &= 0x0F0F0F0F0F0F0F0F;
  word <<= 8 * (8 - k);
  word = ((word * 2561) >> 8) & 0x00FF00FF00FF00FF;     // 10 * 256 + 1: digit pairs
  word = ((word * 6553601) >> 16) & 0x0000FFFF0000FFFF; // 100 * 65536 + 1: groups of four
  return (word * 42949672960001) >> 32;                 // 10000 * 2^32 + 1: all eight
}

// Value of four digit values (0 to 9, one per byte) of a little-endian word, its first byte most
// significant: zero bytes before the digits add nothing. The multiplies both combines share.
inline std::uint32_t combine_digit_nibbles4(std::uint32_t nibbles) {
  nibbles = ((nibbles * 0xA01) >> 8) & 0x00FF00FF; // 10 * 256 + 1
  return (nibbles * 0x640001) >> 16;               // 100 * 65536 + 1
}

// Value of the first n digits of a 4-byte word (1 <= n <= 4), first digit most significant.
inline std::uint32_t combine_four_digits(std::uint32_t word, unsigned n) {
  return combine_digit_nibbles4((word & 0x0F0F0F0F) << 8 * (4 - n));
}

// Value of the last n digits of a 4-byte word (1 <= n <= 4), first digit most significant: the
// digits that end right before a stop, loaded with the bytes before them, which are dropped.
inline std::uint32_t combine_last_four_digits(std::uint32_t word, unsigned n) {
  return combine_digit_nibbles4(word & 0x0F0F0F0F & (0xFFFFFFFF << 8 * (4 - n)));
}

// Value of the first k digits of the word (1 <= k <= 8): up to four digits take the 32-bit
// combine, two multiplies instead of three.
inline std::uint64_t combine_digits(std::uint64_t word, unsigned k) {
  return k <= 4 ? combine_four_digits(static_cast<std::uint32_t>(word), k)
                : combine_eight_digits(word, k);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
