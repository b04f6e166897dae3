// vesk check: parses many files with one worker per core and adds up what the engine counted.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "file_walker.h"
#include "vesk/vesk.h"

namespace vesk::tool {

// More threads than this only add memory (each has its own arrays and stack): the work is
// reading and parsing, and no machine this tool runs on has that many cores to feed.
inline constexpr unsigned max_workers = 256;

// One input's result, for output per file (--json-lines).
struct FileResult {
  std::string_view path = {};
  std::string_view error = {}; // empty when the file was parsed; else why not ("empty file")
  std::uint64_t bytes = 0;
  std::uint64_t hit_objects = 0;
  std::uint64_t invalid_values = 0;
  std::uint64_t ignored_events = 0;
  const VeskDiagnostics *rejected_lines = nullptr; // with CheckOptions::find_lines, else none
};

struct CheckOptions {
  std::vector<std::string> paths;
  std::uint64_t mask = 0;
  unsigned workers = 0; // 0: one per core, at most max_workers
  std::size_t top = 10; // files with rejections listed in the summary
  bool progress = false;
  bool find_lines = false; // give on_file the rejected lines of each file that has some
  WalkOptions walk;
  // When set, called for every input as soon as it is done (in no fixed order), one call at a
  // time.
  std::function<void(const FileResult &)> on_file;
};

struct RejectingFile {
  std::string path;
  std::uint64_t invalid_value_count = 0;
};

struct CheckTotals {
  std::uint64_t files = 0;           // parsed
  std::uint64_t failed_files = 0;    // could not be read (each reported on standard error)
  std::uint64_t internal_errors = 0; // files the tool failed on (each reported)
  std::uint64_t bytes = 0;
  std::uint64_t hit_objects = 0;
  std::uint64_t invalid_values = 0;
  std::uint64_t ignored_events = 0;
  std::uint64_t files_with_rejections = 0;
  std::vector<RejectingFile> top_rejecting; // most rejections first, then by path
  unsigned workers = 0;
  double seconds = 0;
};

class Console;

// The system refused a worker thread (too little memory or address space, a process limit).
class WorkerStartError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Messages for unreadable files and directories go to console as they happen. Throws
// WorkerStartError when the workers cannot all be started; none is left running then.
CheckTotals run_check(const VeskEngine &engine, const CheckOptions &options, Console &console);

} // namespace vesk::tool
