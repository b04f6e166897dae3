// Spans of the host's buffer from a pair of positions.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// [begin, end), the pointer kept also when the span is empty.
inline TextSpan make_span(const char *begin, const char *end) {
  return {begin, static_cast<std::uint64_t>(end - begin)};
}

// [begin, end) as a record's list field: an empty field has no pointer, so that the records of
// two lines that differ only in where an empty field stood compare equal byte for byte.
inline TextSpan make_field_span(const char *begin, const char *end) {
  std::uint64_t length = static_cast<std::uint64_t>(end - begin);
  return {length == 0 ? nullptr : begin, length};
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
