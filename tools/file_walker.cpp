#include "file_walker.h"

#include <filesystem>
#include <system_error>

namespace vesk::tool {
namespace {

namespace fs = std::filesystem;

bool wanted(const fs::path &path, const WalkOptions &options) {
  return options.extension == "*" || path.extension() == "." + options.extension;
}

void walk_directory(const fs::path &directory, const WalkOptions &options, const FileSink &on_file,
                    const ErrorSink &on_error) {
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) {
    on_error(directory.string() + ": cannot read directory: " + error.message());
    return;
  }
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry &entry = *entries;
    std::error_code status_error;
    if (entry.is_directory(status_error) && !entry.is_symlink(status_error))
      walk_directory(entry.path(), options, on_file, on_error);
    else if (entry.is_regular_file(status_error) && wanted(entry.path(), options))
      on_file(entry.path().string(), entry.file_size(status_error));
  }
  if (error)
    on_error(directory.string() + ": cannot read directory: " + error.message());
}

} // namespace

void walk_inputs(const std::vector<std::string> &paths, const WalkOptions &options,
                 const FileSink &on_file, const ErrorSink &on_error) {
  for (const std::string &path : paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      walk_directory(path, options, on_file, on_error);
    } else {
      // Missing and unreadable files are reported by whoever opens them, like any other.
      std::uintmax_t size = fs::file_size(path, error);
      on_file(path, error ? 0 : size);
    }
  }
}

} // namespace vesk::tool
