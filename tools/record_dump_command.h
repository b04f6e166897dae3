// vesk inspect: the whole record of each file and the values libvesk derives from it, as JSON
// on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_walker.h"
#include "vesk/vesk.h"

namespace vesk::tool {

struct InspectOptions {
  std::vector<std::string> paths; // files and directories, walked as check walks them
  std::uint64_t mask = 0;
  bool pretty = true;
  WalkOptions walk;
};

// One JSON document per readable file, in the order given, written as it is made. A file that
// cannot be read, or that the engine fails on, gets a one-line message on standard error and
// the others go on. Returns the exit status.
int run_inspect(const VeskEngine &engine, const InspectOptions &options);

} // namespace vesk::tool
