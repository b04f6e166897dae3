// Whole numbers given on the command line (--jobs, --top).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::tool {

// Decimal digits only, at most max: no sign, no spaces, no empty text. Anything else is
// refused rather than wrapped ("-1" is not SIZE_MAX) or clamped (2^64 is not accepted).
std::optional<std::uint64_t> parse_count(std::string_view text, std::uint64_t max);

} // namespace vesk::tool
