#pragma once

#include <cstdint>

#include "engine/driver_state.h"
#include "vesk/engine.h"

namespace vesk {
inline namespace VESK_VARIANT {

// Reads [Editor] from begin (after its header); returns the next header's start, or end.
const char *read_editor_section(const char *begin, const char *end, const EditorContext &context);

} // namespace VESK_VARIANT
} // namespace vesk
