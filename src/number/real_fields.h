// Real-number fields: correctly rounded, through 8-digit fast paths or fast_float.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Each scanner returns the position after what it read, or start on failure (out then means
// nothing).

// Leading blanks allowed by the fallback; nothing consumed after the number.
const char *scan_double(const char *start, const char *end, double &out);
// scan_double's fallback alone: blanks, one '+', then fast_float; overflow fails.
const char *scan_double_fallback(const char *start, const char *end, double &out);
// White space around the number consumed; |value| at most bound; NaN fails.
const char *scan_float_bounded(const char *start, const char *end, float &out, float bound);
const char *scan_double_bounded(const char *start, const char *end, double &out, double bound);
// A time: scan_double_bounded with bound 2147483647 (2^31 - 1).
const char *scan_time(const char *start, const char *end, double &out);
// As scan_time, but the letters nan (any case, after an ignored
// sign) give the positive quiet NaN.
const char *scan_double_or_nan(const char *start, const char *end, double &out);

// value with its fraction dropped (rounded toward zero); |value| must be below 2^31, where the
// conversion through a 32-bit integer is defined.
inline float truncate_toward_zero(float value) {
  return static_cast<float>(static_cast<std::int32_t>(value));
}

// Whole fields: blanks after the number only. False when rejected.
bool parse_double_field(TextSpan value, double &out); // finite, |value| <= 2147483647
bool parse_float_field(TextSpan value, float &out);   // |value| <= 2147483648

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
