// vesk inspect: the whole record of each file, as JSON on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/vesk.h"

namespace vesk::tool {

struct InspectOptions {
  std::vector<std::string> files;
  std::uint64_t mask = 0;
  bool pretty = true;
};

// One JSON document per readable file, in the order given; a file that cannot be read gets a
// one-line message on standard error and the others go on. Returns the exit status.
int run_inspect(const VeskEngine &engine, const InspectOptions &options);

} // namespace vesk::tool
