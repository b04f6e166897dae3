/*
 * Turns command-line paths into WalkEvents callbacks, emitted in walk order with nothing
 * collected. "-" and plain paths go straight to file with their size. Directories are walked depth
 * first by TreeWalk, which filters by extension, reports unreadable directories and broken links,
 * and counts the files it passes on. That count lets walk_inputs report a directory that gave
 * nothing.
 */
#include "file_walker.h"

#include <filesystem>
#include <system_error>

namespace vesk::tool {
namespace {

namespace fs = std::filesystem;

bool is_extension_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '+';
}

bool wanted(const fs::path &path, const WalkOptions &options) {
  // path.extension() is the last dot and what follows, so "a.tar.qel" gives ".qel". The comparison
  // is exact, so "A.QEL" is not taken for "qel".
  return options.extension == "*" || path.extension() == "." + options.extension;
}

std::string link_problem(const std::error_code &error) {
  if (error == std::errc::too_many_symbolic_link_levels)
    return "symbolic link loop";
  // A dangling link can arrive with no error, or with "no such file", alongside a not_found
  // target; both mean the same here.
  if (!error || error == std::errc::no_such_file_or_directory)
    return "dangling symbolic link";
  return "cannot follow symbolic link: " + error.message();
}

class TreeWalk {
public:
  TreeWalk(const WalkOptions &options, const WalkEvents &events)
      : options_(options), events_(events) {}

  // Returns how many files the directory gave, its subdirectories included.
  std::uint64_t walk_directory(const fs::path &directory) {
    std::uint64_t files = 0;
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    // increment(error) ends the loop on a failure instead of throwing; files found before the
    // failure still count.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
      files += take_entry(*entries);
    if (error)
      events_.unreadable(directory.string(), "cannot read directory: " + error.message());
    return files;
  }

private:
  std::uint64_t take_entry(const fs::directory_entry &entry) {
    std::error_code link_error, error;
    bool link = entry.is_symlink(link_error);
    fs::file_status target = entry.status(error); // follows a link
    // Only a real directory is entered. A link to a directory falls through and, not being a
    // regular file, is dropped at the regular-file check, which is what keeps the walk from
    // looping.
    if (!link && fs::is_directory(target))
      return walk_directory(entry.path());
    // The extension is checked before the link test, so a broken link is reported only when its
    // name would have been taken.
    if (!wanted(entry.path(), options_))
      return 0;
    if (link && (error || target.type() == fs::file_type::not_found)) {
      events_.unreadable(entry.path().string(), link_problem(error));
      return 0;
    }
    if (!fs::is_regular_file(target))
      return 0; // devices, sockets and pipes inside a tree are not beatmaps
    // The same error_code is reused: a failing file_size gives 0, "unknown", and the file is still
    // counted and passed on.
    std::uint64_t size = entry.file_size(error);
    events_.file(entry.path().string(), error ? 0 : size);
    return 1;
  }

  const WalkOptions &options_;
  const WalkEvents &events_;
};

} // namespace

std::optional<std::string> extension_from_option(std::string_view text) {
  if (text == "*")
    return std::string(text);
  if (!text.empty() && text.front() == '.')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  for (char c : text)
    if (!is_extension_byte(c))
      return std::nullopt;
  return std::string(text);
}

std::string empty_directory_warning(const std::string &directory, const WalkOptions &options) {
  if (options.extension == "*")
    return directory + ": warning: no regular file in it";
  return directory + ": warning: no file ending in ." + options.extension;
}

void walk_inputs(const std::vector<std::string> &paths, const WalkOptions &options,
                 const WalkEvents &events) {
  TreeWalk walk(options, events);
  for (const std::string &path : paths) {
    std::error_code error;
    // "-" is tested before the filesystem, so a file actually named "-" is never looked up.
    if (path == "-") { // standard input, for whoever opens it
      events.file(path, 0);
    } else if (fs::is_directory(path, error)) {
      // Only directories named on the command line are reported as empty; an empty subdirectory
      // stays silent.
      if (walk.walk_directory(path) == 0)
        events.empty_directory(path);
    } else {
      // A path that is missing or unreadable still reaches file, with size 0, so that its opener
      // reports the problem.
      std::uintmax_t size = fs::file_size(path, error);
      events.file(path, error ? 0 : size);
    }
  }
}

} // namespace vesk::tool
