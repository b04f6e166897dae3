// A slider's path from its parsed record: control points into curve runs, runs into a
// polyline, the polyline fitted to the slider's length. The C API of vesk/geometry.h wraps it.
#pragma once

#include <cstdint>
#include <vector>

#include "curve_flattening.h"
#include "vesk/geometry.h"

namespace vesk::host {

struct FittedPath {
  std::vector<Vec2> points;
  std::uint32_t flags = 0; // VESK_SLIDER_PATH_*
};

// The whole computation; VESK_GEOMETRY_OK or the reason the source cannot be read. Throws
// std::bad_alloc only.
VeskGeometryStatus compute_slider_path(const VeskSliderSource &source,
                                       const FlatteningLimits &limits, FittedPath &path);

// Cuts the polyline at pixel_length, or extends its last piece to reach it; 0 keeps it.
void fit_to_length(std::vector<Vec2> &points, double pixel_length, std::uint32_t &flags);

} // namespace vesk::host
