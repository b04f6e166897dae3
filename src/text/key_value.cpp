#include "text/key_value.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

using Byte = unsigned char;

// Tab, line feed, vertical tab, form feed, carriage return, space.
bool is_ascii_white_space(Byte b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }

// U+0085 and U+00A0.
bool is_white_space_pair(Byte b0, Byte b1) { return b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0); }

// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space_triple(Byte b0, Byte b1, Byte b2) {
  switch (b0) {
  case 0xE1:
    return b1 == 0x9A && b2 == 0x80;
  case 0xE2:
    if (b1 == 0x81)
      return b2 == 0x9F;
    return b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF);
  case 0xE3:
    return b1 == 0x80 && b2 == 0x80;
  default:
    return false;
  }
}

bool is_continuation(Byte b) { return (b & 0xC0) == 0x80; }

// Length of the white-space encoding at the front of [p, p + n), or 0.
std::size_t leading_white_space(const Byte *p, std::size_t n) {
  if (is_ascii_white_space(p[0]))
    return 1;
  if (n >= 2 && is_white_space_pair(p[0], p[1]))
    return 2;
  if (n >= 3 && is_white_space_triple(p[0], p[1], p[2]))
    return 3;
  return 0;
}

// Length of the white-space encoding that ends [p, p + n), or 0. The last character starts at
// the nearest byte before the trailing continuation bytes; no encoding is longer than 3 bytes or
// starts with a continuation byte, so looking back further than 3 bytes could never match.
std::size_t trailing_white_space(const Byte *p, std::size_t n) {
  const Byte *last = p + n - 1;
  if (is_ascii_white_space(*last))
    return 1;
  if (!is_continuation(*last) || n < 2)
    return 0;
  if (!is_continuation(last[-1]))
    return is_white_space_pair(last[-1], last[0]) ? 2 : 0;
  if (n < 3)
    return 0;
  return is_white_space_triple(last[-2], last[-1], last[0]) ? 3 : 0;
}

} // namespace

TextSpan trim_white_space_edges(TextSpan span) {
  const Byte *p = reinterpret_cast<const Byte *>(span.data);
  std::size_t n = span.length;
  while (n > 0) {
    std::size_t k = leading_white_space(p, n);
    if (k == 0)
      break;
    p += k;
    n -= k;
  }
  while (n > 0) {
    std::size_t k = trailing_white_space(p, n);
    if (k == 0)
      break;
    n -= k;
  }
  return {reinterpret_cast<const char *>(p), n};
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
