#include "utf8_text.h"

#include <cstdint>

namespace vesk::tool {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct SequenceRule {
  int length;                     // 0: the byte cannot start a sequence
  std::uint8_t second_low = 0x80; // the second byte's range excludes overlongs and surrogates
  std::uint8_t second_high = 0xBF;
};

SequenceRule rule_for_lead(std::uint8_t lead) {
  if (lead < 0x80)
    return {1};
  if (lead >= 0xC2 && lead <= 0xDF)
    return {2};
  if (lead == 0xE0)
    return {3, 0xA0, 0xBF};
  if (lead == 0xED)
    return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF)
    return {3};
  if (lead == 0xF0)
    return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3)
    return {4};
  if (lead == 0xF4)
    return {4, 0x80, 0x8F};
  return {0};
}

// Length of the valid sequence at the start of bytes, or minus the length of the maximal
// invalid prefix to replace (at least 1).
int measure_sequence(std::string_view bytes) {
  auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  SequenceRule rule = rule_for_lead(byte(0));
  if (rule.length == 0)
    return -1;
  for (int i = 1; i < rule.length; ++i) {
    if (static_cast<std::size_t>(i) >= bytes.size())
      return -i;
    std::uint8_t low = i == 1 ? rule.second_low : 0x80;
    std::uint8_t high = i == 1 ? rule.second_high : 0xBF;
    if (byte(i) < low || byte(i) > high)
      return -i;
  }
  return rule.length;
}

void append_hex(std::string &text, std::uint8_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  text += digits[byte >> 4];
  text += digits[byte & 0xF];
}

void append_escaped_byte(std::string &text, std::uint8_t byte) {
  switch (byte) {
  case '\n':
    text += "\\n";
    return;
  case '\t':
    text += "\\t";
    return;
  case '\r':
    text += "\\r";
    return;
  case 0x1B:
    text += "\\e";
    return;
  case '\\':
    text += "\\\\";
    return;
  default:
    text += "\\x";
    append_hex(text, byte);
  }
}

// U+0080 to U+009F: encoded as C2 80 to C2 9F, so the second byte is the code point.
bool is_c1_control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<std::uint8_t>(sequence[0]) == 0xC2 &&
         static_cast<std::uint8_t>(sequence[1]) <= 0x9F;
}

} // namespace

std::string to_terminal_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    int length = measure_sequence(bytes);
    std::uint8_t lead = static_cast<std::uint8_t>(bytes[0]);
    std::string_view sequence = bytes.substr(0, static_cast<std::size_t>(length > 0 ? length : 1));
    if (length <= 0 || lead < 0x20 || lead == 0x7F || lead == '\\') {
      append_escaped_byte(text, lead); // an invalid sequence is escaped one byte at a time
    } else if (is_c1_control(sequence)) {
      text += "\\u00";
      append_hex(text, static_cast<std::uint8_t>(sequence[1]));
    } else {
      text.append(sequence);
    }
    bytes.remove_prefix(sequence.size());
  }
  return text;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    int length = measure_sequence(bytes);
    if (length > 0)
      text.append(bytes.substr(0, static_cast<std::size_t>(length)));
    else
      text.append(replacement_character);
    bytes.remove_prefix(static_cast<std::size_t>(length > 0 ? length : -length));
  }
  return text;
}

} // namespace vesk::tool
