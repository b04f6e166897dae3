/*
 * Tests each implementation's white-space trim and key/value split, both on fixed cases and
 * against the generic reference. Every input is copied into a GuardedBuffer, and results are
 * checked as pointers or offsets into that buffer, so a helper must return spans that lie within
 * its input. The trim cases cover each White_Space encoding, truncated and overlong sequences, and
 * stray continuation bytes. The split cases cover colons around 32-byte blocks, colons just past
 * the line's end, and random lines.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

// Lets a span compare by content with the expected text; the cast turns TextSpan's length into the
// view's size_t.
std::string_view view(TextSpan span) { return {span.data, static_cast<std::size_t>(span.length)}; }

// Trims the whole buffer; the result as offset and length within it.
struct Trimmed {
  std::size_t offset;
  std::size_t length;
};

Trimmed trim_all(const vesk::Implementation &impl, const GuardedBuffer &buf) {
  TextSpan out = impl.trim_white_space({buf.data(), buf.size()});
  // The offset is the trimmed span's distance from the buffer's start, so it only means something
  // when the trim returns a pointer into buf, as every case here expects.
  return {static_cast<std::size_t>(out.data - buf.data()), static_cast<std::size_t>(out.length)};
}

// Every encoding of the Unicode White_Space property.
const std::vector<std::string> white_space_encodings = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

class TrimWhiteSpace : public vesk::test::EveryImplementation {};
class SplitKeyValue : public vesk::test::EveryImplementation {};

TEST_P(TrimWhiteSpace, RemovesEveryWhiteSpaceEncodingAtBothEnds) {
  ASSERT_EQ(white_space_encodings.size(), 25u);
  for (const std::string &ws : white_space_encodings) {
    // Two copies on each side check that trimming goes on past the first character. A two-byte
    // encoding gives 2+2+1+2+2 = 9 bytes, so the result is offset 4, length 1.
    GuardedBuffer buf(ws + ws + "x" + ws + ws);
    Trimmed t = trim_all(impl(), buf);
    EXPECT_EQ(t.offset, 2 * ws.size()) << testing::PrintToString(ws);
    EXPECT_EQ(t.length, 1u) << testing::PrintToString(ws);
  }
}

TEST_P(TrimWhiteSpace, Cases) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::size_t offset;
    std::size_t length;
  } cases[] = {
      {"nothing to trim", "abc", 0, 3},
      {"ASCII white space", " \t\vabc \f\r\n", 3, 3},
      {"ideographic space at both ends",
       "\xE3\x80\x80"
       "abc"
       "\xE3\x80\x80",
       3, 3},
      {"trailing no-break space", "abc\xC2\xA0", 0, 3},
      {"trailing paragraph separator", "abc\xE2\x80\xA9", 0, 3},
      {"inner white space stays", "a \xC2\xA0 b", 0, 6},
      {"zero-width space is not white space", "abc\xE2\x80\x8B", 0, 6},
      {"byte-order mark is not white space",
       "\xEF\xBB\xBF"
       "abc\xEF\xBB\xBF",
       0, 9},
      {"U+2060 after U+205F is not white space", "abc\xE2\x81\xA0", 0, 6},
      {"U+2030 is not white space",
       "\xE2\x80\xB0"
       "abc",
       0, 6},
      {"lone E3 at the back stays", "abc\xE3", 0, 4},
      {"lone E3 at the front stays",
       "\xE3"
       "abc",
       0, 4},
      {"E3 80 without its last byte stays", "abc\xE3\x80", 0, 5},
      {"lone C2 at the front stays", "\xC2", 0, 1},
      {"C2 before another byte stays", "\xC2\xA1x", 0, 3},
      {"overlong space stays", "\xC0\xA0x\xE0\x80\xA0", 0, 6},
      {"one no-break space becomes empty", "\xC2\xA0", 2, 0},
      {"all white space is empty after the leading run", " \xE2\x80\x80\t", 5, 0},
      {"continuation bytes only stay", "\x80\x81\xBF\xA0", 0, 4},
      {"space before trailing continuations stays", " \x80\x80", 1, 2},
      {"four-byte tail is no white space", "a\xE2\x80\x80\x80", 0, 5},
      {"white space after a stray continuation goes", "x\x80\xE3\x80\x80", 0, 2},
      {"next line at both ends", "\xC2\x85x\xC2\x85", 2, 1},
      {"zero byte is text", std::string_view("\0 ", 2), 0, 1},
      {"empty span", "", 0, 0},
  };
  // Offsets and lengths count bytes, and any sequence that is not a complete White_Space encoding
  // stays. 'zero-width space is not white space' keeps all 3+3 = 6 bytes. In 'space before
  // trailing continuations stays' only the leading space goes, giving offset 1, length 2.
  for (const Case &c : cases) {
    GuardedBuffer buf(c.text);
    // An all-white-space input trims to an empty span at its end: a space, a three-byte space and
    // a tab make 5 bytes, so offset 5, length 0.
    Trimmed t = trim_all(impl(), buf);
    EXPECT_EQ(t.offset, c.offset) << c.name;
    EXPECT_EQ(t.length, c.length) << c.name;
  }
}

// The back trim must not step back before the span to find where a character starts.
TEST_P(TrimWhiteSpace, LooksAtNoByteBeforeTheSpan) {
  for (std::string_view text : {"\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA9"}) {
    GuardedBuffer buf(text);
    // The span begins one byte into a multi-byte white space, so it holds only that sequence's
    // trailing bytes. With the lead byte outside the span, none of its bytes are white space, and
    // the span must come back unchanged.
    TextSpan tail = impl().trim_white_space({buf.data() + 1, buf.size() - 1});
    EXPECT_EQ(tail.data, buf.data() + 1);
    EXPECT_EQ(tail.length, buf.size() - 1);
  }
}

TEST_P(SplitKeyValue, Cases) {
  struct Case {
    std::string_view name;
    std::string_view line;
    bool split;
    std::string_view key;
    std::string_view value;
  } cases[] = {
      {"plain", "AudioLeadIn:500", true, "AudioLeadIn", "500"},
      {"blanks everywhere", "  AudioLeadIn \t:  500 \t", true, "AudioLeadIn", "500"},
      {"Unicode white space around both", "\xE3\x80\x80Title\xC2\xA0:\xC2\xA0Song\xE2\x80\xA9",
       true, "Title", "Song"},
      {"colon last gives an empty value", "Title:", true, "Title", ""},
      {"colon first gives an empty key", ":value", true, "", "value"},
      {"only a colon", " : ", true, "", ""},
      {"later colons belong to the value", "Title: a:b:c", true, "Title", "a:b:c"},
      {"no colon", "AudioLeadIn 500", false, "", ""},
      {"empty line", "", false, "", ""},
  };
  for (const Case &c : cases) {
    GuardedBuffer buf(c.line);
    std::optional<vesk::KeyValue> kv = impl().split_key_value(buf.data(), buf.size(), buf.end());
    ASSERT_EQ(kv.has_value(), c.split) << c.name;
    if (!kv)
      continue;
    EXPECT_EQ(view(kv->key), c.key) << c.name;
    EXPECT_EQ(view(kv->value), c.value) << c.name;
    // After trimming, the key must still start at or after the line's first byte, and the value
    // must end at or before its last.
    EXPECT_GE(kv->key.data, buf.data()) << c.name;
    EXPECT_LE(kv->value.data + kv->value.length, buf.end()) << c.name;
  }
}

// Colons around the 32-byte block boundaries of the search.
TEST_P(SplitKeyValue, LongLinesSplitAtTheFirstColon) {
  // Colons sit at the start, around multiples of 32 and at the last byte. The 'k' fill has no
  // white space, so the key's length equals the colon's offset: colon 33 gives key length 33, with
  // the value at offset 34.
  for (std::size_t colon : {0u, 1u, 30u, 31u, 32u, 33u, 63u, 64u, 65u, 99u}) {
    std::string line(100, 'k');
    line[colon] = ':';
    line.back() = ':'; // a later colon (the same one when colon is 99)
    GuardedBuffer buf(line);
    std::optional<vesk::KeyValue> kv = impl().split_key_value(buf.data(), buf.size(), buf.end());
    ASSERT_TRUE(kv.has_value()) << colon;
    EXPECT_EQ(kv->key.length, colon) << colon;
    EXPECT_EQ(kv->value.data, buf.data() + colon + 1) << colon;
  }
}

// A colon after the line's end, in the same 32-byte block or the next, is not the line's, also
// when the search may load blocks up to the end of the buffer.
TEST_P(SplitKeyValue, IgnoresColonsBeyondTheLine) {
  // The first colon sits at offset length, just past the line, with more colons after ':v'.
  // Lengths 31, 32 and 33 put the line's end on either side of a block boundary, and 0 gives an
  // empty line.
  for (std::size_t length : {0u, 5u, 31u, 32u, 33u, 40u}) {
    GuardedBuffer buf(std::string(length, 'k') + ":v" + std::string(40, ':'));
    EXPECT_FALSE(impl().split_key_value(buf.data(), length, buf.data() + length).has_value())
        << length;
    EXPECT_FALSE(impl().split_key_value(buf.data(), length, buf.end()).has_value()) << length;
    EXPECT_FALSE(reference().split_key_value(buf.data(), length, buf.data() + length).has_value())
        << length;
  }
}

// Every implementation's colon search gives the generic one's split, on lines that end at the last
// byte of the buffer and on lines followed by more text.
TEST_P(SplitKeyValue, VectorAndPlainSearchesAgree) {
  const std::string_view alphabet[] = {"a",    "Z",  "0",        ":",
                                       " ",    "\t", "\xC2\xA0", "\xE3\x80\x80",
                                       "\x80", ",",  "/",        std::string_view("\0", 1)};
  std::mt19937 rng(20261214);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    std::size_t pieces = rng() % 90;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    // Mostly colon-free keys, so that the first colon lands anywhere, beyond 32 and 64 too.
    for (std::size_t i = 0; i < pieces; ++i) {
      std::string_view piece = alphabet[pick(rng)];
      line += piece == ":" && rng() % 4 != 0 ? "k" : piece;
    }
    GuardedBuffer buf(line);
    // Half the rounds use the whole buffer as the line. The rest cut the line at a random length
    // from 0 to size, leaving bytes after it that a search may read but must not use.
    std::size_t length = rng() % 2 ? buf.size() : rng() % (buf.size() + 1);
    auto plain = reference().split_key_value(buf.data(), length, buf.data() + length);
    // Each implementation runs with the read bound at the line's end and at the buffer's end; both
    // results must match the reference run with the tight bound.
    for (auto fast : {impl().split_key_value(buf.data(), length, buf.data() + length),
                      impl().split_key_value(buf.data(), length, buf.end())}) {
      ASSERT_EQ(fast.has_value(), plain.has_value()) << testing::PrintToString(line) << length;
      if (!fast)
        continue;
      // Pointers are compared rather than text, so a split that finds equal text at another
      // position still fails.
      EXPECT_EQ(fast->key.data, plain->key.data);
      EXPECT_EQ(fast->key.length, plain->key.length);
      EXPECT_EQ(fast->value.data, plain->value.data);
      EXPECT_EQ(fast->value.length, plain->value.length);
    }
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(TrimWhiteSpace);
VESK_TEST_EVERY_IMPLEMENTATION(SplitKeyValue);

} // namespace
