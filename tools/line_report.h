// check --lines: where the rejected values are, line by line.
#pragma once

#include <string>

#include "vesk/vesk.h"

namespace vesk::tool {

// One output line per line the engine rejected, "file:line: section: reason" (the form compilers
// and linters print, which editors follow), in line order; the file name escaped for a
// terminal. libvesk finds the lines by reading each one again through the same engine. Throws
// ParseError when it cannot (out of memory).
std::string rejected_lines_text(const VeskEngine &engine, const VeskBeatmap &beatmap,
                                const std::string &path);

} // namespace vesk::tool
