#include "number/real_fields.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Placeholder until the real-number parsers land: everything is rejected.
const char *scan_double(const char *start, const char *, double &) { return start; }
const char *scan_double_fallback(const char *start, const char *, double &) { return start; }
const char *scan_float_bounded(const char *start, const char *, float &, float) { return start; }
const char *scan_double_bounded(const char *start, const char *, double &, double) {
  return start;
}
const char *scan_double_or_nan(const char *start, const char *, double &) { return start; }
bool parse_double_field(TextSpan, double &) { return false; }
bool parse_float_field(TextSpan, float &) { return false; }

} // namespace VESK_VARIANT
} // namespace vesk
