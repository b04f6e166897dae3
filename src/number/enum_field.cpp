#include "number/enum_field.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Placeholder until the enumerated-value parser lands: everything is rejected.
bool parse_enum_field(TextSpan, const ValueTable &, std::uint32_t &) { return false; }

} // namespace VESK_VARIANT
} // namespace vesk
