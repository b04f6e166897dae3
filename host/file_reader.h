// Reading a whole input file into memory the caller owns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "error_report.h"

namespace vesk::host {

struct FileBytes {
  std::unique_ptr<char[]> data;
  std::uint64_t size = 0;
};

// Reads the file at path with read(2), never mapping it: a file truncated by someone else while
// it is read cannot fault. Refuses a file that is missing, not a regular file, unreadable,
// empty, binary (a zero byte in its first 4 KiB) or whose length changes during the read; each
// message starts with the path. Throws std::bad_alloc.
std::optional<Failure> read_input_file(const char *path, FileBytes &bytes);

// Only the start of a file decides: a text format never holds a zero byte there.
inline constexpr std::uint64_t binary_probe_size = 4096;

} // namespace vesk::host
