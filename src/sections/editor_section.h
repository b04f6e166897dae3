#pragma once

#include <cstdint>

#include "implementation_types.h"
#include "sections/key_value_section.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The keys of [Editor] in their fixed entry order; VelocityPresets is read before the lookup.
extern const KeyTable<5> editor_keys;

// The value of a VelocityPresets line: fills velocity_presets from index 0 and sets the driver's
// seen flag and count.
void read_velocity_presets(const EditorContext &context, TextSpan value);

// Reads [Editor] from begin (after its header); returns the next header's start, or end.
const char *read_editor_section(SectionInput input, const EditorContext &context);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
