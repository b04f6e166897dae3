// The scalar parsers of both builds side by side: the primary variant through the headers, the
// twin (the other value of VESK_FAST_PATHS, linked into every test) through the declarations
// below, which repeat the headers' signatures in the twin's namespace.
#pragma once

#include <cstdint>

#include "number/int_fields.h"
#include "number/real_fields.h"

namespace vesk::VESK_TWIN_VARIANT {
bool parse_int32_field(TextSpan value, std::int32_t &out);
const char *scan_int_prefix(const char *start, const char *end, std::int64_t &out);
void parse_uint_field(const char *start, const char *end, std::int64_t &slot);
const char *scan_double(const char *start, const char *end, double &out);
const char *scan_double_fallback(const char *start, const char *end, double &out);
const char *scan_float_bounded(const char *start, const char *end, float &out, float bound);
const char *scan_double_bounded(const char *start, const char *end, double &out, double bound);
const char *scan_double_or_nan(const char *start, const char *end, double &out);
bool parse_double_field(TextSpan value, double &out);
bool parse_float_field(TextSpan value, float &out);
} // namespace vesk::VESK_TWIN_VARIANT

namespace vesk::test {

// One build's parsers, so that a test runs the same cases through both.
struct NumberParsers {
  const char *name;
  decltype(&vesk::parse_int32_field) parse_int32_field;
  decltype(&vesk::scan_int_prefix) scan_int_prefix;
  decltype(&vesk::parse_uint_field) parse_uint_field;
  decltype(&vesk::scan_double) scan_double;
  decltype(&vesk::scan_float_bounded) scan_float_bounded;
  decltype(&vesk::scan_double_bounded) scan_double_bounded;
  decltype(&vesk::scan_double_or_nan) scan_double_or_nan;
  decltype(&vesk::parse_double_field) parse_double_field;
  decltype(&vesk::parse_float_field) parse_float_field;
};

#define VESK_NUMBER_PARSERS(ns)                                                                    \
  NumberParsers {                                                                                  \
#ns, &ns::parse_int32_field, &ns::scan_int_prefix, &ns::parse_uint_field, &ns::scan_double,    \
        &ns::scan_float_bounded, &ns::scan_double_bounded, &ns::scan_double_or_nan,                \
        &ns::parse_double_field, &ns::parse_float_field                                            \
  }

inline const NumberParsers fast_parsers = VESK_NUMBER_PARSERS(vesk::fast);
inline const NumberParsers plain_parsers = VESK_NUMBER_PARSERS(vesk::plain);
inline const NumberParsers both_parsers[] = {fast_parsers, plain_parsers};

#undef VESK_NUMBER_PARSERS

} // namespace vesk::test
