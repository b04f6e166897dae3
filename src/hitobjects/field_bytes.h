// Small byte and word helpers shared by the hit-object readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/block_load.h"
#include "text/byte_search.h"
#include "text/char_class.h"
#include "text/text_span.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// 8 bytes from p in which every byte at or beyond line_end reads as 0, so that nothing after
// the line can decide a test. end (the end of the host's buffer) bounds the load itself.
inline std::uint64_t load_line_word8(const char *p, const char *line_end, const char *end) {
  std::uint64_t word = load_word8(p, end);
  std::size_t n = static_cast<std::size_t>(line_end - p);
  return n >= 8 ? word : word & low_bits(8 * n);
}

// The end of the comma-separated field that starts at p: the next ',' or line_end.
inline const char *field_end(const char *p, const char *line_end, const char *end) {
  return find_byte_in_line(p, line_end, end, ',');
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
