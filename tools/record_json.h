// The BeatmapRecord as JSON, under the record's own field names.
#pragma once

#include "json_writer.h"
#include "vesk/vesk.h"

namespace vesk::tool {

// One JSON object: every scalar field, every span as a string, every array with its elements
// (the count is the array's length) and the four counters, in the record's order. reserved is
// left out: the engine never touches it. Doubles that JSON cannot hold are the strings "NaN",
// "Infinity", "-Infinity"; floats are written with the fewest digits that read back as the same
// float. Written element by element: the record's arrays are never copied.
void write_record(JsonWriter &out, const BeatmapRecord &record);

// What libvesk derives from the record, under its C names and written like the record's
// numbers: the map's values (VeskMapSummary) as one object, and the slider timing
// (VeskSliderTiming) as an array of one object per slider, in the order of record.sliders.
void write_map_summary(JsonWriter &out, const VeskMapSummary &summary);
void write_slider_timing(JsonWriter &out, const VeskBeatmap &beatmap);

} // namespace vesk::tool
