/*
 * Tests the line scanners: next_line and skip_to_next_header for each implementation, the generic
 * header test, and the generic section loop in both LineOpenings modes. Fixed cases pin how CR, LF
 * and CR LF end lines and where a header counts, at lengths around 32 and 64 bytes. Random texts
 * then compare each implementation with the reference at every start position and many cut ends.
 */
#include "text/line_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::Line;
using vesk::test::GuardedBuffer;

template <class NextLine>
std::vector<std::string> split_lines(const char *begin, const char *end, NextLine next) {
  std::vector<std::string> lines;
  for (const char *pos = begin; pos < end;) {
    Line line = next(pos, end);
    lines.emplace_back(line.start, line.length);
    // The loop only ends if each line.next moves past pos; each collected line excludes its
    // terminator.
    pos = line.next;
  }
  return lines;
}

class NextLine : public vesk::test::EveryImplementation {};
class SkipToNextHeader : public vesk::test::EveryImplementation {};
class ScannersAgreeWithGeneric : public vesk::test::EveryImplementation {};

TEST_P(NextLine, SplitsAtEveryTerminatorKind) {
  const std::string l32(32, 'x'), l33(33, 'y'), l64(64, 'z');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
      {l32, {l32}},
      {l32 + "\n", {l32}},
      {l32 + "\r\nb", {l32, "b"}},
      {l33, {l33}},
      {l33 + "\r", {l33}},
      {l33 + "\n" + l32, {l33, l32}},
      {l64, {l64}},
      {l64 + "\n", {l64}},
      {l64 + "\r\n" + l64 + "\r", {l64, l64}},
      {l32 + "\r" + l33, {l32, l33}},
  };
  // A CR LF pair is one terminator, but LF CR is two, so 'a\n\rb' gives a, an empty line and b. A
  // terminator at the very end adds no empty last line.
  for (const Case &c : cases) {
    GuardedBuffer buf(c.text);
    EXPECT_EQ(split_lines(buf.data(), buf.end(), impl().next_line), c.lines) << c.text;
  }
}

// The caller's end can lie before the end of the mapped bytes; what follows it, terminators
// included, must not change a result.
TEST_P(NextLine, IgnoresTerminatorsAfterEnd) {
  for (std::size_t length : {1, 5, 31, 32, 33, 63, 64, 65}) {
    std::string text(length, 'q');
    text += "\r\n[General]\n";
    GuardedBuffer buf(text);
    // The end cuts the text just before its CR LF. So the line fills the whole range, and the
    // header after the end is never reached.
    const char *end = buf.data() + length;
    Line line = impl().next_line(buf.data(), end);
    EXPECT_EQ(line.length, length);
    EXPECT_EQ(line.next, end);
    EXPECT_EQ(impl().skip_to_next_header(buf.data(), end), end);
  }
}

TEST(IsHeaderLine, FollowsTheHeaderRules) {
  struct Case {
    const char *line;
    bool header;
  } cases[] = {
      {"[Events]", true},   {"[Events]  \t", true},
      {"[]", true},         {"[] ", true},
      {"[x] y", false},     {"[Events] x", false},
      {" [Events]", false}, {"[", false},
      {"[ ", false},        {"]", false},
      {"", false},          {"[Events]\v", false},
      {"x[Events]", false}, {"[anything at all, even ] inside]", true},
  };
  // A header opens with '[' at the line's first byte and ends with ']' followed only by spaces or
  // tabs. A '\v' after the bracket, or any other text there, makes it an ordinary line.
  for (const Case &c : cases) {
    std::string_view text(c.line);
    GuardedBuffer buf(text);
    EXPECT_EQ(vesk::generic::is_header_line(buf.data(), buf.size()), c.header)
        << '"' << c.line << '"';
  }
}

// Both kinds of section agree: one whose lines may open with anything, and one whose lines
// open, as a rule, with a digit (where the other openings take a path of their own).
template <vesk::generic::LineOpenings openings>
std::vector<std::string> scanned_lines(const GuardedBuffer &buf, std::size_t &stop) {
  std::vector<std::string> seen;
  // The callback receives each content line's start and length; the returned position becomes the
  // stop offset.
  const char *at = vesk::generic::scan_section_lines<openings>(
      buf.data(), buf.end(),
      [&](const char *start, std::size_t n) { seen.emplace_back(start, n); });
  stop = static_cast<std::size_t>(at - buf.data());
  return seen;
}

TEST(ScanSectionLines, HandsOnlyContentLinesAndStopsAtHeader) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::size_t stop; // offset of the returned position
  } cases[] = {
      {"", {}, 0},
      {"\n\r\n\r", {}, 4},
      {" \t\v\f \na\n", {"a"}, 8},
      {"  //comment\n// x\nb", {"b"}, 18},
      {"  /x\n/\n /\n", {"  /x", "/", " /"}, 10},
      {"a\n[Events]\nb\n", {"a"}, 2},
      {"a\r\n[Events] \t\r\nb", {"a"}, 3},
      {"a\n [Events]\n[x] y\n[\n[]\nc", {"a", " [Events]", "[x] y", "["}, 20},
      {"\t key : value", {"\t key : value"}, 13},
      {std::string("\0\n", 2), {std::string("\0", 1)}, 2},
      {"1,2\r\n 3\n/4\n//5\n[6\n\t\n7\n\n8", {"1,2", " 3", "/4", "[6", "7", "8"}, 24},
      {"9\n\n\n  \n0\n[A]\n1", {"9", "0"}, 9},
      {"12\r\r// 3\r [4]\r[5]", {"12", " [4]"}, 14},
  };
  // Lines holding only spaces, tabs, '\v' or '\f' are skipped, as are lines whose first non-blank
  // bytes are '//'; a single '/' is kept. The stop is the header's first byte or the end: in
  // '12\r\r// 3\r [4]\r[5]', '[5]' starts at 14.
  for (const Case &c : cases) {
    GuardedBuffer buf(c.text);
    std::size_t stop = 0;
    EXPECT_EQ(scanned_lines<vesk::generic::LineOpenings::any>(buf, stop), c.lines) << c.text;
    EXPECT_EQ(stop, c.stop) << c.text;
    EXPECT_EQ(scanned_lines<vesk::generic::LineOpenings::digits>(buf, stop), c.lines) << c.text;
    EXPECT_EQ(stop, c.stop) << c.text;
  }
}

TEST_P(SkipToNextHeader, FindsOnlyHeadersAtLineStarts) {
  struct Case {
    std::string text;
    std::size_t found; // offset of the result; text.size() means end
  } cases[] = {
      {"", 0},
      {"[General]", 0},
      {"a [b]\n[c\n[d]", 9},
      {"x[General]\n", 11},
      {"a\r[Colours]", 2},
      {"a\r\n[x] y\n[Colours]  ", 9},
      {"[", 1},
      {std::string(40, 'a') + "[not]\n" + std::string(30, ' ') + "\n[HitObjects]", 77},
      {std::string(31, 'a') + "\n[]", 32},
      {std::string(32, 'a') + "\n[]", 33},
      {std::string(63, '[') + "\n[]", 64},
  };
  // Only a header that opens a line counts, and the result is that line's first byte or the text's
  // end. For example, 40 'a's, '[not]\n', 30 spaces and '\n' reach offset 77, where '[HitObjects]'
  // begins.
  for (const Case &c : cases) {
    GuardedBuffer buf(c.text);
    EXPECT_EQ(impl().skip_to_next_header(buf.data(), buf.end()), buf.data() + c.found) << c.text;
  }
}

// Texts rich in the bytes the scanner cares about, at every length around the block sizes.
std::string random_text(std::mt19937 &rng, std::size_t length) {
  static constexpr char alphabet[] = "ab[[]]\r\r\n\n  \t/";
  // sizeof counts the literal's closing NUL, so the highest index is size minus 2. The doubled
  // characters make those bytes twice as likely to be drawn.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
  std::string text(length, ' ');
  for (char &c : text)
    c = alphabet[pick(rng)];
  return text;
}

TEST_P(ScannersAgreeWithGeneric, AgreeOnGeneratedTexts) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 12; ++round) {
    for (std::size_t length = 0; length <= 130; ++length) {
      GuardedBuffer buf(random_text(rng, length));
      // Every cut end and every start position: the vector readers see blocks reaching past the
      // caller's end in all alignments.
      for (std::size_t cut = round % 7; cut <= length; cut += 7) {
        const char *end = buf.data() + cut;
        for (const char *pos = buf.data(); pos <= end; ++pos) {
          // next_line is called only on a non-empty range, while skip_to_next_header is also
          // checked with pos at end.
          if (pos < end) {
            Line fast = impl().next_line(pos, end);
            Line plain = reference().next_line(pos, end);
            ASSERT_EQ(fast.length, plain.length);
            ASSERT_EQ(fast.next, plain.next);
          }
          const char *expected = reference().skip_to_next_header(pos, end);
          ASSERT_EQ(impl().skip_to_next_header(pos, end), expected);
        }
      }
    }
  }
}

TEST_P(ScannersAgreeWithGeneric, SearchesAgreeOnGeneratedTexts) {
  std::mt19937 rng(7);
  for (std::size_t length = 0; length <= 200; ++length) {
    GuardedBuffer buf(random_text(rng, length));
    for (const char *pos = buf.data(); pos <= buf.end(); ++pos) {
      // A line that ends before the buffer: hits past its end must not count.
      const char *line_end = pos + (buf.end() - pos) / 2;
      // '\0' never occurs in random_text, so its search checks the result when nothing is found.
      for (char c : {'[', ']', '/', 'a', '\0'}) {
        ASSERT_EQ(impl().find_byte(pos, buf.end(), c), reference().find_byte(pos, buf.end(), c));
        ASSERT_EQ(impl().find_byte_in_line(pos, line_end, buf.end(), c),
                  reference().find_byte(pos, line_end, c));
      }
      ASSERT_EQ(impl().find_line_terminator(pos, buf.end()),
                reference().find_line_terminator(pos, buf.end()));
    }
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(NextLine);
VESK_TEST_EVERY_IMPLEMENTATION(SkipToNextHeader);
VESK_TEST_EVERY_IMPLEMENTATION(ScannersAgreeWithGeneric);

} // namespace
