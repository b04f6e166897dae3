// The lines before the first section header: where the format version is read.
#pragma once

#include <cstddef>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Stores the number after the version literal in format_version when the line (leading white
// space included, no terminator) holds one; otherwise leaves the record alone.
void read_format_version(BeatmapRecord &record, const char *line, std::size_t length);

// Runs read_format_version over every content line from start up to the first header line;
// returns that header line's start, or end. The last line that yields a version wins.
const char *read_preamble(const char *start, const char *end, BeatmapRecord &record);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
