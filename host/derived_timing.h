// The values every host derives from a parsed map: slider end times and durations, the map's
// length and drain time, its tempo range. The README gives the formulas.
#pragma once

#include "owned_beatmap.h"

namespace vesk::host {

// Fills map.slider_timings and map.summary, and writes each slider's derived end time into its
// HitObject.end_time.
void derive_timing(OwnedBeatmap &map);

} // namespace vesk::host
