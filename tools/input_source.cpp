/*
 * Reads standard input to end of file in 64 KiB blocks, appending each block to one string. A read
 * interrupted by a signal is retried, and any other failure throws InputError.
 */
#include "input_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "beatmap_parser.h"

namespace vesk::tool {

std::string read_standard_input() {
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    ssize_t count = read(STDIN_FILENO, block, sizeof block);
    // A read of 0 bytes is end of file.
    if (count == 0)
      return bytes;
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw InputError("-: cannot read standard input: " + std::string(std::strerror(errno)));
    bytes.append(block, static_cast<std::size_t>(count));
  }
}

} // namespace vesk::tool
