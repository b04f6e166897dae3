// The BeatmapRecord as JSON, under the record's own field names.
#pragma once

#include "json_writer.h"
#include "vesk/engine.h"

namespace vesk::tool {

// One JSON object: every scalar field, every span as a string, every array with its elements
// (the count is the array's length) and the four counters, in the record's order. reserved is
// left out: the engine never touches it. Doubles that JSON cannot hold are the strings "NaN",
// "Infinity", "-Infinity"; floats are written with the fewest digits that read back as the same
// float. Written element by element: the record's arrays are never copied.
void write_record(JsonWriter &out, const BeatmapRecord &record);

} // namespace vesk::tool
