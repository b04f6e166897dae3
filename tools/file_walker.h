// Expands the paths given to check into the files to parse, walking directory trees lazily.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesk::tool {

struct WalkOptions {
  // Files inside directories are taken only with this extension (without the dot); "*" takes
  // every regular file. A file named on the command line is always taken.
  std::string extension = "qel";
};

using FileSink = std::function<void(const std::string &path, std::uint64_t size)>;
using ErrorSink = std::function<void(const std::string &message)>;

// Calls on_file for each file in command-line order, depth first inside directories, holding
// only one open directory per level. A directory that cannot be read goes to on_error (a
// one-line message naming it); the walk goes on. Symbolic links to directories are not followed.
void walk_inputs(const std::vector<std::string> &paths, const WalkOptions &options,
                 const FileSink &on_file, const ErrorSink &on_error);

} // namespace vesk::tool
