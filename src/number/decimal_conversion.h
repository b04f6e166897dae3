// The one call into fast_float, with the out-of-range rule of the real-number fields.
#pragma once

#include <fast_float/fast_float.h>

#include <cmath>
#include <system_error>

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// True when the text that gave an infinity is the word inf or infinity (after an optional
// '-'), not a decimal number that overflowed.
inline bool names_infinity(const char *first) {
  if (*first == '-')
    ++first;
  return *first == 'i' || *first == 'I';
}

// Reads the number at [first, last) as fast_float's general format with '.' as the decimal
// point; returns the position after it, or nullptr. A value that rounds to zero is accepted as
// ±0; one that rounds to infinity fails. This fast_float release reports neither as out of
// range (overflow comes back as infinity with no error), so overflow is told apart from the
// words inf and infinity by the text itself; the words keep their values, as does nan.
template <class T> const char *convert_decimal(const char *first, const char *last, T &out) {
  constexpr fast_float::parse_options options{fast_float::chars_format::general, '.'};
  fast_float::from_chars_result result = fast_float::from_chars_advanced(first, last, out, options);
  if (result.ec == std::errc::result_out_of_range)
    return out == 0 ? result.ptr : nullptr;
  if (result.ec != std::errc())
    return nullptr;
  if (std::isinf(out) && !names_infinity(first))
    return nullptr;
  return result.ptr;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
