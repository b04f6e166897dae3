#include "number/int_fields.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Placeholder until the integer parsers land: everything is rejected.
bool parse_int32_field(TextSpan, std::int32_t &) { return false; }
const char *scan_int_prefix(const char *start, const char *, std::int64_t &) { return start; }
void parse_uint_field(const char *, const char *, std::int64_t &slot) { slot = 4; }

} // namespace VESK_VARIANT
} // namespace vesk
