#pragma once

#include <cstdint>

#include "implementation_types.h"
#include "sections/key_value_section.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The keys of [Difficulty] in their fixed entry order; ApproachRate is read before the lookup.
extern const KeyTable<5> difficulty_keys;

// Reads [Difficulty] from begin (after its header); returns the next header's start, or end.
const char *read_difficulty_section(SectionInput input, const DifficultyContext &context);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
