#include "hitobjects/hit_samples.h"

#include <cstddef>

#include "hitobjects/field_bytes.h"
#include "number/digit_rule.h"
#include "text/block_load.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

constexpr std::uint64_t int32_limit = 2147483647;

bool is_digit_colon_digit(const char *p) { return is_digit(p[0]) && p[1] == ':' && is_digit(p[2]); }

// The field-by-field reading: up to limit colon-separated integers, each within the symmetric
// 32-bit range, a lone field refused.
bool read_sample_fields(const char *p, const char *end, unsigned limit) {
  for (unsigned fields = 0;;) {
    p = skip_white_space(p, end);
    if (p < end && (*p == '+' || *p == '-'))
      ++p;
    if (p == end || !is_digit(*p))
      return false;
    DigitRun run = read_digit_run(p, end);
    if (run.overflowed || run.magnitude > int32_limit)
      return false;
    p = skip_white_space(run.end, end);
    if (p == end)
      return fields >= 1;
    if (*p != ':')
      return false;
    if (++fields == limit)
      return true;
    ++p;
  }
}

} // namespace

bool is_valid_hit_sample(TextSpan span, HitSampleMode mode) {
  if (span.length == 0)
    return true;
  if constexpr (takes_fast_paths) {
    if (span.length == 3 && is_digit_colon_digit(span.data))
      return true;
    if (span.length >= 8) {
      if (is_sample_shape8(load_known_word8(span.data)))
        return true;
    }
  }
  return read_sample_fields(span.data, span.data + span.length, static_cast<unsigned>(mode));
}

bool is_valid_edge_sets(TextSpan span, std::int32_t slides) {
  if (span.length == 0)
    return true;
  // (A shortcut for the 7-byte list 'd:d|d:d' was measured once the slider reader proved such
  // lists from its masks: it saved nothing.)
  const std::int32_t limit = slides > 1 ? slides : 1;
  const char *p = span.data;
  const char *end = p + span.length;
  for (std::int32_t items = 0;; ++items) {
    std::size_t left = static_cast<std::size_t>(end - p);
    const char *bar;
    if (left >= 3 && is_digit_colon_digit(p) && (left == 3 || p[3] == '|')) {
      if (left == 3)
        return true;
      bar = p + 3;
    } else {
      bar = find_byte(p, end, '|');
      if (!is_valid_hit_sample(make_field_span(p, bar), HitSampleMode::four_fields))
        return false;
      if (bar == end)
        return true;
    }
    if (items == limit)
      return true;
    p = bar + 1;
  }
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
