/*
 * Reads integer fields on the saturating digit rule, so an overlong run stays out of range instead
 * of wrapping. parse_int32_field and scan_int_prefix take an optional sign and the symmetric
 * range. parse_uint_field takes bare digits and records failure in its slot.
 */
#include "number/int_fields.h"

#include "number/digit_rule.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

bool parse_int32_field(TextSpan value, std::int32_t &out) {
  const char *end = value.data + value.length;
  const char *p = skip_white_space(value.data, end);
  SignedRun run = read_signed_run(p, end);
  if (!run.present || !in_field_range(run.value) || skip_white_space(run.end, end) != end)
    return false;
  out = static_cast<std::int32_t>(run.value);
  return true;
}

const char *scan_int_prefix(const char *start, const char *end, std::int64_t &out) {
  SignedRun run = read_signed_run(skip_white_space(start, end), end);
  if (!run.present || !in_field_range(run.value))
    return start;
  out = run.value;
  return skip_white_space(run.end, end);
}

void parse_uint_field(const char *start, const char *end, std::int64_t &slot) {
  constexpr std::int64_t failure = 4;
  if (start == end)
    return;
  DigitRun run = read_digit_run(start, end);
  std::int64_t value = saturate_signed(run, false);
  // A '+', a leading blank or trailing text such as "12x" all give the value 4.
  bool accepted = run.end != start && value <= 2147483647 && skip_white_space(run.end, end) == end;
  slot = accepted ? value : failure;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
