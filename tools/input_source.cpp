#include "input_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesk::tool {
namespace {

std::string read_standard_input() {
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    ssize_t count = read(STDIN_FILENO, block, sizeof block);
    if (count == 0)
      return bytes;
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw InputError("-: cannot read standard input: " + std::string(std::strerror(errno)));
    bytes.append(block, static_cast<std::size_t>(count));
  }
}

} // namespace

InputSource::InputSource(const std::string &path) {
  if (path != standard_input_name) {
    file_.emplace(path);
    return;
  }
  piped_ = read_standard_input();
  if (piped_.empty())
    throw InputError("-: standard input is empty");
  if (std::string_view(piped_).substr(0, binary_probe_size).find('\0') != std::string_view::npos)
    throw InputError("-: binary input (zero byte in the first 4 KiB), not a beatmap");
}

} // namespace vesk::tool
