// The storage behind a VeskBeatmap: the input bytes and the arrays its record points into.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "record_storage.h"
#include "vesk/vesk.h"

namespace vesk::host {

struct OwnedBeatmap : VeskBeatmap {
  std::unique_ptr<char[]> input_bytes;
  RecordStorage arrays;
  std::vector<VeskSliderTiming> slider_timings;
};

} // namespace vesk::host
