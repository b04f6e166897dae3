// Expands the paths given on the command line into the files to parse, walking directory trees
// lazily.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::tool {

struct WalkOptions {
  // Files inside directories are taken only with this extension (without the dot); "*" takes
  // every regular file. A file named on the command line is always taken.
  std::string extension = "qel";
};

// The extension as given to --extension, made ready for WalkOptions: one leading dot is
// dropped (".qel" means "qel"); "*" stays. Empty text, a pattern ("*.qel") or any other
// punctuation gives nothing, since no file would ever match it.
std::optional<std::string> extension_from_option(std::string_view text);

struct WalkEvents {
  // A file to parse, with its size (0 when unknown). Files named on the command line come
  // here whatever they are: whoever opens them reports what is wrong.
  std::function<void(const std::string &path, std::uint64_t size)> file;
  // Something inside a tree that should have been read and cannot be: a directory that cannot
  // be listed, a dangling symbolic link, a link loop. It counts as an unreadable input.
  std::function<void(const std::string &path, const std::string &reason)> unreadable;
  // A directory named on the command line that gave no file at all (a warning, not a failure).
  std::function<void(const std::string &directory)> empty_directory;
};

// "maps: warning: no file ending in .qel", for a directory that gave nothing.
std::string empty_directory_warning(const std::string &directory, const WalkOptions &options);

// Walks paths in command-line order, depth first inside directories, holding only one open
// directory per level. Symbolic links to directories are not followed, so the walk never loops.
void walk_inputs(const std::vector<std::string> &paths, const WalkOptions &options,
                 const WalkEvents &events);

} // namespace vesk::tool
