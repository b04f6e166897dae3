#pragma once

#include <cstdint>

#include "implementation_types.h"
#include "sections/key_value_section.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The keys of [General], in their fixed entry order.
extern const KeyTable<17> general_keys;

// Reads [General] from begin (after its header); returns the next header's start, or end.
const char *read_general_section(SectionInput input, BeatmapRecord &record);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
