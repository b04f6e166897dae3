// Key/value lines: split at the first colon, both halves trimmed of Unicode white space.
#pragma once

#include <cstddef>
#include <optional>

#include "text/byte_search.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

struct KeyValue {
  TextSpan key;
  TextSpan value;
};

// Drops the code points of the Unicode White_Space property, in their UTF-8 encodings only, from
// both ends of span (front first). Malformed UTF-8 ends the trim and stays. An all-white span
// becomes empty, starting where the leading white space ended. Reads no byte outside span.
TextSpan trim_white_space(TextSpan span);

inline TextSpan make_span(const char *begin, const char *end) {
  return {begin, static_cast<std::uint64_t>(end - begin)};
}

// colon is the first ':' of [start, end), or end when there is none.
inline std::optional<KeyValue> split_at_colon(const char *start, const char *end,
                                              const char *colon) {
  if (colon == end)
    return std::nullopt;
  return KeyValue{trim_white_space(make_span(start, colon)),
                  trim_white_space(make_span(colon + 1, end))};
}

// Key and value of a line (start, length): nothing when the line holds no ':'. Later colons
// belong to the value. The colon search never looks past the line's end.
inline std::optional<KeyValue> split_key_value(const char *start, std::size_t length) {
  const char *end = start + length;
  return split_at_colon(start, end, find_byte(start, end, ':'));
}

inline std::optional<KeyValue> split_key_value_plain(const char *start, std::size_t length) {
  const char *end = start + length;
  return split_at_colon(start, end, find_byte_plain(start, end, ':'));
}

} // namespace VESK_VARIANT
} // namespace vesk
