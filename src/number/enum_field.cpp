#include "number/enum_field.h"

#include "number/digit_rule.h"
#include "text/byte_search.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// The whole field as one integer, -2147483648 included; false when it is anything else.
bool read_enum_integer(const char *p, const char *end, std::uint32_t &out) {
  SignedRun run = read_signed_run(p, end);
  if (!run.present || run.end != end || run.value < INT32_MIN || run.value > INT32_MAX)
    return false;
  out = static_cast<std::uint32_t>(static_cast<std::int32_t>(run.value));
  return true;
}

// Comma-separated names whose ids are OR-ed; one unknown or empty item rejects the field.
bool read_enum_names(const char *p, const char *end, const ValueTable &table, std::uint32_t &out) {
  std::uint32_t flags = 0;
  for (;;) {
    const char *comma = find_byte(p, end, ',');
    const char *item_end = skip_white_space_back(p, comma);
    std::size_t length = static_cast<std::size_t>(item_end - p);
    if (length == 0 || length > table.max_key_length)
      return false;
    const auto *entry = find_keyword(table, p, length);
    if (entry == nullptr)
      return false;
    flags |= entry->value;
    if (comma == end) {
      out = flags;
      return true;
    }
    p = skip_white_space(comma + 1, end);
    if (p == end)
      return false;
  }
}

} // namespace

bool parse_enum_field(TextSpan value, const ValueTable &table, std::uint32_t &out) {
  const char *end = value.data + value.length;
  const char *start = skip_white_space(value.data, end);
  end = skip_white_space_back(start, end);
  if (start != end && read_enum_integer(start, end, out))
    return true;
  return read_enum_names(start, end, table, out);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
