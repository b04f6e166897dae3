// Enumerated values: an integer, or a comma-separated list of names whose ids are OR-ed.
#pragma once

#include <cstdint>

#include "text/keyword_tables.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

bool parse_enum_field(TextSpan value, const ValueTable &table, std::uint32_t &out);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
