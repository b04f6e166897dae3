// The range of hit-object coordinates, shared by the head's x and y and by slider path points.
#pragma once

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Largest magnitude of a coordinate; a larger one rejects its line.
inline constexpr float coordinate_bound = 131072.0f;

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
