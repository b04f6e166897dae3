// One input file, mapped read-only for the time of its parse.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::tool {

// A file that cannot serve as input: missing, a directory, unreadable, empty or binary.
// what() is one line that names the file.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class InputFile {
public:
  // Throws InputError.
  explicit InputFile(const std::string &path);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  std::string_view bytes() const { return {data_, size_}; }

private:
  const char *data_ = nullptr;
  std::size_t size_ = 0;
};

// Only the start of a file decides: a text format never holds a zero byte there.
inline constexpr std::size_t binary_probe_size = 4096;

} // namespace vesk::tool
