#include "json_writer.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace vesk::tool {
namespace {

// Flushed to the stream at this size: large enough that writes are few, small enough that the
// output never decides the tool's memory.
constexpr std::size_t buffer_limit = 1 << 16;

void append_escaped(std::string &out, std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  for (char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
      } else {
        out += c;
      }
    }
  }
}

} // namespace

void JsonWriter::key(std::string_view name) {
  start_item();
  write("\"");
  append_escaped(buffer_, name);
  write(indent_ >= 0 ? "\": " : "\":");
  after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
  start_item();
  write("\"");
  append_escaped(buffer_, text);
  write("\"");
}

void JsonWriter::value(std::uint64_t number) {
  std::array<char, 24> text;
  auto result = std::to_chars(text.data(), text.data() + text.size(), number);
  start_item();
  write({text.data(), result.ptr});
}

void JsonWriter::value(std::int64_t number) {
  std::array<char, 24> text;
  auto result = std::to_chars(text.data(), text.data() + text.size(), number);
  start_item();
  write({text.data(), result.ptr});
}

// nlohmann's own routine, so that the digits are those of dump() (1.0 for a whole number,
// 1e+20, 0.0001), to the last one.
void JsonWriter::value(double number) {
  std::array<char, 64> text;
  char *end = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number);
  start_item();
  write({text.data(), end});
}

void JsonWriter::value(bool flag) {
  start_item();
  write(flag ? "true" : "false");
}

void JsonWriter::value(std::nullptr_t) {
  start_item();
  write("null");
}

void JsonWriter::end_document() {
  write("\n");
  flush();
}

void JsonWriter::open(char bracket) {
  start_item();
  buffer_ += bracket;
  has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
  bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items)
    new_line(has_items_.size());
  buffer_ += bracket;
}

// Before a member's key, or an element: the comma and the line break it needs. A member's value
// follows its key directly.
void JsonWriter::start_item() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty())
    return;
  if (has_items_.back())
    buffer_ += ',';
  has_items_.back() = true;
  new_line(has_items_.size());
}

void JsonWriter::new_line(std::size_t depth) {
  if (indent_ < 0)
    return;
  buffer_ += '\n';
  buffer_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::write(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= buffer_limit)
    flush();
}

void JsonWriter::flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
    ok_ = false;
  buffer_.clear();
}

} // namespace vesk::tool
