// Decimal integer fields: one digit rule (saturating, ASCII digits only) and one symmetric range
// rule, -2147483647 to 2147483647.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// A whole field: white space around one optionally signed integer. False when rejected.
bool parse_int32_field(TextSpan value, std::int32_t &out);

// An integer at the front of [start, end), white space before and after it consumed. Returns
// the position after that white space, or start on failure (out then means nothing).
const char *scan_int_prefix(const char *start, const char *end, std::int64_t &out);

// A whole unsigned field: an empty field leaves slot alone; a bad one makes it 4.
void parse_uint_field(const char *start, const char *end, std::int64_t &slot);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
