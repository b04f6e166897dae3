// vesk render --timeline: the whole map along time.
#pragma once

#include <string>
#include <string_view>

#include "vesk/engine.h"

namespace vesk::tool {

// Hit objects per second (or per longer bin on very long maps), the tempo and the slider
// velocity from the timing points, their effect flags, and the breaks, on one time axis.
std::string render_timeline_svg(const BeatmapRecord &record, std::string_view file_name);

} // namespace vesk::tool
