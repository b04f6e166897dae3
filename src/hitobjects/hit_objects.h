// [HitObjects]: one hit object per line, read by the fast path or the general reader, stored
// with the combo rules in the host's array.
#pragma once

#include "implementation_types.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads [HitObjects] from input.begin (after its header); returns the next header's start, or
// the end. A later [HitObjects] section continues the counts and the combo rules of an earlier
// one.
const char *read_hit_objects_section(SectionInput input, const HitObjectsContext &context);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
