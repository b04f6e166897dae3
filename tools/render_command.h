// vesk render: one picture of one file, as SVG.
#pragma once

#include <optional>
#include <string>

#include "vesk/vesk.h"

namespace vesk::tool {

struct RenderOptions {
  std::string file;
  std::string output;             // "-" for standard output
  bool timeline = false;          // else the playfield
  std::optional<double> from, to; // milliseconds; the playfield's window
};

// Returns the exit status; a file that cannot be read or an output that cannot be written
// gets one line on standard error.
int run_render(const VeskEngine &engine, const RenderOptions &options);

} // namespace vesk::tool
