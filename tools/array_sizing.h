// Array capacities that always suffice, from one cheap pass over the bytes of a file.
#pragma once

#include <cstdint>
#include <string_view>

namespace vesk::tool {

// Exact upper bounds on what one parse can store, so that a single call never finds an array
// full (which would reject lines) and nothing is ever dropped.
struct ArrayBounds {
  std::uint64_t element_lines = 0; // breaks, colours, timing points, hit objects, sliders
  std::uint64_t slider_points = 0;
  std::uint64_t slider_segments = 0;
  std::uint64_t velocity_presets = 0;
};

ArrayBounds measure_array_bounds(std::string_view bytes);

} // namespace vesk::tool
