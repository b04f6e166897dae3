// One input named on the command line: a file, or standard input for "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input_file.h"

namespace vesk::tool {

// The name that stands for standard input, as most tools read it.
inline constexpr std::string_view standard_input_name = "-";

class InputSource {
public:
  // Throws InputError, as InputFile does; standard input is read whole, once (a second "-"
  // finds it empty).
  explicit InputSource(const std::string &path);

  std::string_view bytes() const { return file_ ? file_->bytes() : std::string_view(piped_); }

private:
  std::optional<InputFile> file_;
  std::string piped_;
};

} // namespace vesk::tool
