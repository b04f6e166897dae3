// The storage behind a VeskBeatmap: the input bytes and the arrays its record points into.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vesk/vesk.h"

namespace vesk::host {

struct OwnedBeatmap : VeskBeatmap {
  std::unique_ptr<char[]> input_bytes;
  std::unique_ptr<BreakPeriod[]> breaks;
  std::unique_ptr<std::uint32_t[]> combo_colours;
  std::unique_ptr<TimingPoint[]> timing_points;
  std::unique_ptr<HitObject[]> hit_objects;
  std::unique_ptr<SliderRecord[]> sliders;
  std::unique_ptr<PathSegment[]> slider_segments;
  std::unique_ptr<PathPoint[]> slider_points;
  std::unique_ptr<double[]> velocity_presets;
  std::vector<VeskSliderTiming> slider_timings;
};

} // namespace vesk::host
