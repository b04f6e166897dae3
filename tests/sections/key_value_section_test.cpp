/*
 * Tests the generic key/value section reader through a two-key table, where "Key" stores its value
 * in the record's title and "Bad" always fails. The read helper copies the text into a guarded
 * buffer and presets the title to "<unset>", so an untouched title shows. It then runs
 * read_key_value_section and reports the title, the invalid count and the offset of the returned
 * position. The tests cover how each line is split and counted, where the reader stops at a
 * header, and how the special-key hook is offered lines ahead of the table.
 */
#include "sections/key_value_section.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"

namespace {

using vesk::test::GuardedBuffer;

// A section with two keys: "Key" keeps its value in title, "Bad" rejects everything.
bool keep_title(BeatmapRecord &record, TextSpan value) {
  // Only the span is kept, so it still points into the guarded buffer; read() copies it into a
  // std::string while that buffer is alive.
  record.title = value;
  return true;
}
// A handler returning false is what the reader counts as an invalid value: each "Bad" line adds
// exactly one.
bool reject(BeatmapRecord &, TextSpan) { return false; }

constexpr vesk::generic::KeyEntry test_key_list[] = {{"Key", keep_title}, {"Bad", reject}};
constexpr auto test_keys = vesk::generic::make_keyword_table(test_key_list);

// The view keeps embedded zero bytes, which the "zero byte is text" case needs.
std::string_view view(TextSpan span) { return {span.data, static_cast<std::size_t>(span.length)}; }

struct Result {
  std::string title; // "<unset>" when no line reached the handler
  int invalid;
  std::size_t stop; // offset of the returned position
};

template <class Special = vesk::generic::NoSpecialKey>
Result read(std::string_view text, Special special = {}) {
  GuardedBuffer buf(text);
  BeatmapRecord record{};
  const char *unset = "<unset>";
  // The length 7 matches "<unset>", so a case expecting "<unset>" proves that no handler ran.
  record.title = {unset, 7};
  const char *stop =
      vesk::generic::read_key_value_section({buf.data(), buf.end()}, record, test_keys, special);
  // The stop offset is measured from the buffer start; for example "Key:v\n[Editor]\n..." returns
  // 6, the offset of '['.
  return {std::string(view(record.title)), record.invalid_value_count,
          static_cast<std::size_t>(stop - buf.data())};
}

TEST(KeyValueSection, LinesAndTheirEffect) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view title;
    int invalid;
  } cases[] = {
      {"plain", "Key:v\n", "v", 0},
      {"blanks around the colon", "Key : v \n", "v", 0},
      {"leading blanks", "  \tKey:v\n", "v", 0},
      {"no final line break", "Key:v", "v", 0},
      {"later colons stay in the value", "Key: a:b\n", "a:b", 0},
      {"empty value reaches the handler", "Key:\n", "", 0},
      {"no colon: ignored, not counted", "Key v\n", "<unset>", 0},
      {"wrong case: ignored, not counted", "key:v\n", "<unset>", 0},
      {"unknown and over-long keys: ignored", "Keys:v\nKeyKeyKeyKey:v\n", "<unset>", 0},
      {"rejected value counts once", "Bad:x\n", "<unset>", 1},
      {"last accepted value wins", "Key:a\nBad:x\nKey:b\nBad:y\n", "b", 2},
      {"comments are skipped", "// Key:c\n   // Key:c\n\t//Key:c\n", "<unset>", 0},
      {"a lone slash starts a key", "/Key:v\n", "<unset>", 0},
      {"blank and empty lines are skipped", "\n\r\n \t\v\f\nKey:v\r\n\r\n", "v", 0},
      {"CR alone ends a line", "Key:a\rKey:b\r", "b", 0},
      {"indented bracket line is content", " [Editor]\nKey:v\n", "v", 0},
      {"zero byte is text", std::string_view("Key:a\0b\n", 8), std::string_view("a\0b", 3), 0},
  };
  for (const Case &c : cases) {
    Result r = read(c.text);
    EXPECT_EQ(r.title, c.title) << c.name;
    EXPECT_EQ(r.invalid, c.invalid) << c.name;
    // None of these texts holds a header, so the reader must consume every byte.
    EXPECT_EQ(r.stop, c.text.size()) << c.name;
  }
}

// The second case stops at 7, after "\r\n", so blanks after "]" still make a header. Empty "[]"
// and unknown names stop the reader too.
TEST(KeyValueSection, StopsAtTheNextHeader) {
  struct Case {
    std::string_view text;
    std::size_t stop;
  } cases[] = {
      {"Key:v\n[Editor]\nKey:w\n", 6}, {"Key:v\r\n[Editor] \t\r\nKey:w\n", 7},
      {"Key:v\n[]\nKey:w\n", 6},       {"Key:v\n[Unknown Section]\nKey:w\n", 6},
      {"Key:v\n\n[Editor]", 7},
  };
  for (const Case &c : cases) {
    Result r = read(c.text);
    EXPECT_EQ(r.title, "v") << c.text;
    EXPECT_EQ(r.stop, c.stop) << c.text;
  }
  // A lone '[' or a bracketed name followed by text is content, not a header.
  EXPECT_EQ(read("[\n[Editor] x\nKey:v\n").title, "v");
}

// The special key is offered every split line before the table, and takes it when it says so.
TEST(KeyValueSection, SpecialKeyComesBeforeTheTable) {
  std::string seen;
  // The hook receives the trimmed key and value, and only "Key"/"taken" is claimed. "none" has no
  // colon and is never offered, and "Key: kept" goes on to the table and sets the title.
  auto special = [&seen](TextSpan key, TextSpan value) {
    seen += std::string(view(key)) + "=" + std::string(view(value)) + ";";
    return vesk::generic::span_equals(key, "Key") && vesk::generic::span_equals(value, "taken");
  };
  Result r = read("Key: taken\nKey: kept\nnone\nOther :x\n", special);
  EXPECT_EQ(seen, "Key=taken;Key=kept;Other=x;");
  EXPECT_EQ(r.title, "kept");
  EXPECT_EQ(r.invalid, 0);
}

} // namespace
