// Standard input as an input, for the name "-".
#pragma once

#include <string>
#include <string_view>

namespace vesk::tool {

// The name that stands for standard input, as most tools read it.
inline constexpr std::string_view standard_input_name = "-";

// All of standard input, read once (a second "-" finds it empty). Throws InputError.
std::string read_standard_input();

} // namespace vesk::tool
