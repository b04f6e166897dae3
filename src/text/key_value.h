// Key/value lines: split at the first colon, both halves trimmed of Unicode white space.
#pragma once

#include <cstddef>
#include <optional>

#include "implementation_types.h"
#include "text/byte_search.h"
#include "text/text_span.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// trim_white_space on a span whose first or last byte may belong to white space.
TextSpan trim_white_space_edges(TextSpan span);

// Every white-space encoding starts and ends with a byte at or below 0x20 or at or above 0x80.
inline bool may_end_white_space(char c) {
  auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b >= 0x80;
}

// Drops the code points of the Unicode White_Space property, in their UTF-8 encodings only, from
// both ends of span (front first). Malformed UTF-8 ends the trim and stays. An all-white span
// becomes empty, starting where the leading white space ended. Reads no byte outside span.
inline TextSpan trim_white_space(TextSpan span) {
  if (span.length == 0 ||
      (!may_end_white_space(span.data[0]) && !may_end_white_space(span.data[span.length - 1])))
    return span;
  return trim_white_space_edges(span);
}

// colon is the first ':' of [start, end), or end when there is none.
inline std::optional<KeyValue> split_at_colon(const char *start, const char *end,
                                              const char *colon) {
  if (colon == end)
    return std::nullopt;
  return KeyValue{trim_white_space(make_span(start, colon)),
                  trim_white_space(make_span(colon + 1, end))};
}

inline std::optional<KeyValue> split_key_value_plain(const char *start, std::size_t length) {
  const char *end = start + length;
  return split_at_colon(start, end, find_byte_plain(start, end, ':'));
}

// Key and value of a line (start, length): nothing when the line holds no ':'. Later colons
// belong to the value. buffer_end, at or after the line's end, only bounds the block loads of the
// colon search: no byte past the line's end affects the result.
inline std::optional<KeyValue> split_key_value(const char *start, std::size_t length,
                                               const char *buffer_end) {
  if constexpr (takes_fast_paths) {
    const char *end = start + length;
    return split_at_colon(start, end, find_byte_in_line(start, end, buffer_end, ':'));
  } else {
    return split_key_value_plain(start, length);
  }
}

inline std::optional<KeyValue> split_key_value(const char *start, std::size_t length) {
  return split_key_value(start, length, start + length);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
