#include "count_option.h"

#include <charconv>

namespace vesk::tool {

std::optional<std::uint64_t> parse_count(std::string_view text, std::uint64_t max) {
  // from_chars takes no '+' and no spaces, but check the first byte anyway: the rule is
  // "digits only", whatever a library version accepts.
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

} // namespace vesk::tool
