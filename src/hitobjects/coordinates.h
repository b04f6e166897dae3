// The range of hit-object coordinates, shared by the head's x and y and by slider path points.
#pragma once

#include <cmath>
#include <cstdint>

#include "config.h"
#include "hitobjects/field_bytes.h"
#include "number/digit_words.h"
#include "number/short_decimal.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Largest magnitude of a coordinate; a larger one rejects its line.
inline constexpr float coordinate_bound = 131072.0f;

// The fast path of a coordinate: [-] 1 to 7 digits [. 1 to 7 digits], within the bound, the
// line going on after it. Returns the position after it, or nullptr (declined) when the text
// has another form. Where the caller then finds a separator that no number holds (',', ':',
// '|'), scan_float_bounded would read the same short decimal with nothing to skip before or
// after it: the value and the position are the same.
[[gnu::always_inline]] inline const char *
read_short_coordinate(const char *p, const char *line_end, const char *buffer_end, float &out) {
  const bool negative = p < line_end && *p == '-';
  p += negative;
  const std::uint64_t word = load_line_word8(p, line_end, buffer_end);
  const unsigned integer_digits = leading_digit_count(word);
  if (integer_digits == 0 || integer_digits == 8)
    return nullptr;
  ShortDecimal decimal{p + integer_digits, combine_digits(word, integer_digits), 0, negative};
  if (decimal.end < line_end && *decimal.end == '.') {
    const std::uint64_t fraction = load_line_word8(decimal.end + 1, line_end, buffer_end);
    decimal.fraction_digits = leading_digit_count(fraction);
    if (decimal.fraction_digits == 0 || decimal.fraction_digits == 8)
      return nullptr;
    decimal.mantissa = decimal.mantissa * integer_powers_of_ten[decimal.fraction_digits] +
                       combine_digits(fraction, decimal.fraction_digits);
    decimal.end += 1 + decimal.fraction_digits;
  }
  if (decimal.end >= line_end || !short_decimal_to_float(decimal, out) ||
      !(std::fabs(out) <= coordinate_bound))
    return nullptr;
  return decimal.end;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
