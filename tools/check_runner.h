// vesk check: parses many files with one worker per core and adds up what the engine counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_walker.h"
#include "vesk/engine.h"

namespace vesk::tool {

struct CheckOptions {
  std::vector<std::string> paths;
  std::uint64_t mask = 0;
  unsigned workers = 0; // 0: one per core
  std::size_t top = 10; // files with rejections listed in the summary
  bool progress = false;
  WalkOptions walk;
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

// Messages for unreadable files and directories go to console as they happen.
CheckTotals run_check(const EngineDescriptor &engine, const CheckOptions &options,
                      Console &console);

} // namespace vesk::tool
