// The one digit rule of the integer fields: a run of ASCII digits accumulated in 64 bits,
// saturating instead of wrapping, so that no run of any length can come back into range.
#pragma once

#include <cstdint>

#include "number/digit_words.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

struct DigitRun {
  const char *end;         // first byte after the run (the start when there are no digits)
  std::uint64_t magnitude; // meaningful unless overflowed
  bool overflowed;
};

// Byte by byte: value = value * 10 + digit, checked before each step. (A word-at-a-time
// reading of short runs was measured: it saved no time and cost instructions.)
inline DigitRun read_digit_run(const char *p, const char *end) {
  constexpr std::uint64_t last_safe = 1844674407370955161; // (2^64 - 1) / 10
  DigitRun run{p, 0, false};
  for (; run.end < end && is_digit(*run.end); ++run.end) {
    unsigned digit = static_cast<unsigned>(*run.end - '0');
    if (run.magnitude > last_safe || (run.magnitude == last_safe && digit >= 6))
      run.overflowed = true;
    if (!run.overflowed)
      run.magnitude = run.magnitude * 10 + digit;
  }
  return run;
}

// The run as a signed 64-bit value: saturates at both ends instead of wrapping.
inline std::int64_t saturate_signed(const DigitRun &run, bool negative) {
  constexpr std::uint64_t int64_limit = std::uint64_t{1} << 63;
  if (negative)
    return run.overflowed || run.magnitude >= int64_limit
               ? INT64_MIN
               : -static_cast<std::int64_t>(run.magnitude);
  return run.overflowed || run.magnitude >= int64_limit ? INT64_MAX
                                                        : static_cast<std::int64_t>(run.magnitude);
}

struct SignedRun {
  const char *end; // after the digits; the start when there are none
  std::int64_t value;
  bool present; // at least one digit, right after the optional sign
};

// One optional '+' or '-', then digits immediately after it.
inline SignedRun read_signed_run(const char *p, const char *end) {
  const char *start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  DigitRun run = read_digit_run(p, end);
  if (run.end == p)
    return {start, 0, false};
  return {run.end, saturate_signed(run, negative), true};
}

// The symmetric range of every integer field.
inline bool in_field_range(std::int64_t value) {
  return value >= -2147483647 && value <= 2147483647;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
