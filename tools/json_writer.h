// Writes JSON as it goes, so that a document never has to exist in memory whole: the memory a
// write needs is the writer's small buffer, whatever the size of the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::tool {

// The text is that of nlohmann::json's dump(): with indent >= 0, one member or element per line
// and "key": value; with a negative indent, no whitespace at all; empty containers as {} and [];
// strings escaped as dump() does; doubles with the same digits (its own formatting routine).
// Callers pair begin/end calls and give a key before each member's value.
class JsonWriter {
public:
  JsonWriter(std::FILE *out, int indent) : out_(out), indent_(indent) {}
  ~JsonWriter() { flush(); }
  JsonWriter(const JsonWriter &) = delete;
  JsonWriter &operator=(const JsonWriter &) = delete;

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);

  // text must be valid UTF-8 (to_valid_utf8 makes any bytes so).
  void value(std::string_view text);
  void value(const char *text) { value(std::string_view(text)); }
  void value(std::uint64_t number);
  void value(std::int64_t number);
  void value(std::uint32_t number) { value(std::uint64_t{number}); }
  void value(std::int32_t number) { value(std::int64_t{number}); }
  void value(std::uint8_t number) { value(std::uint64_t{number}); }
  void value(std::int8_t number) { value(std::int64_t{number}); }
  void value(double number); // finite
  void value(bool flag);
  void value(std::nullptr_t);

  template <typename Value> void member(std::string_view name, const Value &item) {
    key(name);
    value(item);
  }

  // Ends the document with a newline and hands the text to the stream.
  void end_document();
  // Whether every byte so far reached the stream.
  bool ok() const { return ok_; }

private:
  void open(char bracket);
  void close(char bracket);
  void start_item();
  void new_line(std::size_t depth);
  void write(std::string_view text);
  void flush();

  std::FILE *out_;
  int indent_;
  std::string buffer_;
  std::vector<bool> has_items_; // one per open container
  bool after_key_ = false;
  bool ok_ = true;
};

} // namespace vesk::tool
