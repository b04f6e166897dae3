/*
 * Turns text into doubles and floats for the real-number fields. Each scanner tries the
 * short-decimal fast path when takes_fast_paths is set, falls back to fast_float, then applies its
 * own white-space and bound rules. The scanners return start on failure, so callers test the
 * returned position. parse_double_field and parse_float_field wrap them and also demand that only
 * blanks follow the number.
 */
#include "number/real_fields.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "number/decimal_conversion.h"
#include "number/short_decimal.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Largest magnitude of the 32-bit-bounded double fields.
constexpr double int32_bound = 2147483647.0;

// Steps over one leading '+'; nullptr when another sign follows it.
const char *skip_plus(const char *p, const char *end) {
  if (p < end && *p == '+') {
    // Without this, "+-1" would reach fast_float as "-1" and read as -1.
    if (p + 1 < end && (p[1] == '+' || p[1] == '-'))
      return nullptr;
    ++p;
  }
  return p;
}

// NaN fails this test as well as a magnitude above the bound.
template <class T> bool within_bound(T value, T bound) { return std::fabs(value) <= bound; }

bool is_nan_word(const char *p, const char *end) {
  return end - p >= 3 && (p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'n';
}

// The default quiet NaN with a clear sign bit: exponent all ones, top mantissa bit only.
double positive_quiet_nan() {
  constexpr std::uint64_t bits = 0x7FF8000000000000;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// fast_float for float, kept out of line so that the fast path's callers stay light.
[[gnu::noinline]] const char *convert_float(const char *p, const char *end, float &out) {
  return convert_decimal(p, end, out);
}

} // namespace

const char *scan_double_fallback(const char *start, const char *end, double &out) {
  const char *p = skip_plus(skip_blanks(start, end), end);
  const char *stop = p == nullptr ? nullptr : convert_decimal(p, end, out);
  return stop == nullptr ? start : stop;
}

const char *scan_double(const char *start, const char *end, double &out) {
  if constexpr (takes_fast_paths) {
    // The fast path declines rather than fails: " 1.5" (leading blank), "1e3" or a 19-digit run
    // fall through to the fallback, which skips blanks and takes exponents.
    if (const char *stop = scan_short_decimal(start, end, out))
      return stop;
  }
  return scan_double_fallback(start, end, out);
}

const char *scan_float_bounded(const char *start, const char *end, float &out, float bound) {
  const char *p = skip_plus(skip_white_space(start, end), end);
  if (p == nullptr)
    return start;
  const char *stop = nullptr;
  if constexpr (takes_fast_paths)
    stop = scan_short_decimal_float(p, end, out);
  // scan_short_decimal_float also declines a value on a float midpoint, which fast_float then
  // rounds.
  if (stop == nullptr)
    stop = convert_float(p, end, out);
  // A NaN from the text fails within_bound, so "nan" is rejected here.
  if (stop == nullptr || !within_bound(out, bound))
    return start;
  return skip_white_space(stop, end);
}

const char *scan_double_bounded(const char *start, const char *end, double &out, double bound) {
  const char *p = skip_white_space(start, end);
  const char *stop = scan_double(p, end, out);
  if (stop == p || !within_bound(out, bound))
    return start;
  return skip_white_space(stop, end);
}

const char *scan_time(const char *start, const char *end, double &out) {
  return scan_double_bounded(start, end, out, int32_bound);
}

const char *scan_double_or_nan(const char *start, const char *end, double &out) {
  const char *q = skip_white_space(start, end);
  // The sign is ignored, so "-NaN" also gives the positive quiet NaN; only three letters are
  // taken, whatever follows them.
  const char *letters = q < end && (*q == '+' || *q == '-') ? q + 1 : q;
  if (is_nan_word(letters, end)) {
    out = positive_quiet_nan();
    return skip_white_space(letters + 3, end);
  }
  const char *stop = scan_time(q, end, out);
  return stop == q ? start : stop;
}

bool parse_double_field(TextSpan value, double &out) {
  if (value.length == 0)
    return false;
  const char *end = value.data + value.length;
  const char *stop = scan_double(value.data, end, out);
  // convert_decimal keeps the words inf and infinity, so isfinite is what rejects them, and nan,
  // here.
  return stop != value.data && std::isfinite(out) && skip_blanks(stop, end) == end &&
         std::fabs(out) <= int32_bound;
}

bool parse_float_field(TextSpan value, float &out) {
  // The text 2147483647 rounds to 2147483648.0f, so a bound of 2^31 - 1 would reject it.
  constexpr float bound = 2147483648.0f; // 2^31, exact
  if (value.length == 0)
    return false;
  const char *end = value.data + value.length;
  const char *stop = scan_float_bounded(value.data, end, out, bound);
  return stop != value.data && skip_blanks(stop, end) == end;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
