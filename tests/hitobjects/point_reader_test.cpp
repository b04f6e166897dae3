// The vector point reader against a byte-by-byte reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::VectorPoints;
using vesk::test::GuardedBuffer;

// One item '|x:y' read byte by byte: 1 to 4 digits, ':', 1 to 4 digits, then '|' or ','.
struct ReferenceItem {
  bool ok = false;
  unsigned lx = 0, ly = 0;
  float x = 0, y = 0;
  std::size_t next = 0; // offset of the '|' or ',' after the item
};

unsigned read_digits(std::string_view line, std::size_t &pos, float &value) {
  std::uint32_t v = 0;
  unsigned n = 0;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    v = v * 10 + static_cast<std::uint32_t>(line[pos++] - '0');
    ++n;
  }
  value = static_cast<float>(v);
  return n;
}

ReferenceItem read_reference_item(std::string_view line, std::size_t at) {
  ReferenceItem item;
  std::size_t pos = at;
  if (pos >= line.size() || line[pos++] != '|')
    return item;
  item.lx = read_digits(line, pos, item.x);
  if (item.lx < 1 || item.lx > 4 || pos >= line.size() || line[pos++] != ':')
    return item;
  item.ly = read_digits(line, pos, item.y);
  if (item.ly < 1 || item.ly > 4 || pos >= line.size() || (line[pos] != '|' && line[pos] != ','))
    return item;
  item.ok = true;
  item.next = pos;
  return item;
}

// The expected step: the first item, and the second when it has the first's lengths (the three
// fixed shapes pair only with themselves) or, for any other first item, any valid lengths.
struct ReferenceStep {
  unsigned count = 0;
  float values[4] = {};
  std::size_t next = 0;
};

ReferenceStep read_reference_step(std::string_view line) {
  ReferenceStep step;
  ReferenceItem first = read_reference_item(line, 0);
  if (!first.ok)
    return step;
  step = {1, {first.x, first.y, 0, 0}, first.next};
  bool fixed =
      (first.lx == 3 && (first.ly == 3 || first.ly == 2)) || (first.lx == 1 && first.ly == 1);
  ReferenceItem second = read_reference_item(line, first.next);
  if (second.ok && (!fixed || (second.lx == first.lx && second.ly == first.ly)))
    step = {2, {first.x, first.y, second.x, second.y}, second.next};
  return step;
}

// Reads from the '|' at offset at.
VectorPoints read(const vesk::Implementation &impl, const GuardedBuffer &buffer, std::size_t at,
                  std::size_t line_length) {
  const char *bar = buffer.data() + at;
  return impl.read_points_vector(bar, bar + line_length, buffer.end());
}

// Returns the number of items the reference reads.
unsigned expect_reference(const vesk::Implementation &impl, const GuardedBuffer &buffer,
                          std::size_t at, std::size_t line_length) {
  std::string_view line = buffer.view().substr(at, line_length);
  ReferenceStep want = read_reference_step(line);
  VectorPoints got = read(impl, buffer, at, line_length);
  EXPECT_EQ(got.count, want.count) << line;
  if (want.count == 0 || got.count != want.count)
    return want.count;
  EXPECT_EQ(got.next, buffer.data() + at + want.next) << line;
  EXPECT_EQ(got.points[0].x, want.values[0]) << line;
  EXPECT_EQ(got.points[0].y, want.values[1]) << line;
  if (want.count == 2) {
    EXPECT_EQ(got.points[1].x, want.values[2]) << line;
    EXPECT_EQ(got.points[1].y, want.values[3]) << line;
  }
  return want.count;
}

std::string random_digits(std::mt19937 &rng, unsigned count) {
  std::string digits;
  for (unsigned i = 0; i < count; ++i)
    digits += static_cast<char>('0' + rng() % 10);
  return digits;
}

std::string random_item(std::mt19937 &rng, unsigned lx, unsigned ly) {
  return '|' + random_digits(rng, lx) + ':' + random_digits(rng, ly);
}

// The vector reader's own tests; an implementation without one has nothing to test here.
class VectorPointReader : public vesk::test::EveryImplementation {
protected:
  void SetUp() override {
    if (!impl().has_vector_readers)
      GTEST_SKIP() << impl().name << " has no vector reader";
  }
};

// Every pair of lengths for the first item, alone or with a second item of every pair of
// lengths, ended by ',' or '|': read with the whole line, with the line ending at each byte of
// it, and with the text ending at the end of the buffer.
TEST_P(VectorPointReader, EveryLengthPairReadsTheReferenceValues) {
  std::mt19937 rng(16);
  for (unsigned first = 0; first < 16; ++first) {
    for (unsigned second = 0; second <= 16; ++second) {
      std::string items = random_item(rng, first / 4 + 1, first % 4 + 1);
      if (second < 16)
        items += random_item(rng, second / 4 + 1, second % 4 + 1);
      for (const char *stop : {",1,100", "|2:2,1,1"}) {
        std::string text = items + stop;
        GuardedBuffer buffer(text + "\r\n1,1,1,2,0,B|3:3,1,1");
        for (std::size_t length = 0; length <= text.size(); ++length)
          expect_reference(impl(), buffer, 0, length);
      }
      for (std::size_t length = 1; length <= items.size() + 1; ++length) {
        std::string text = (items + ',').substr(0, length);
        GuardedBuffer at_end(text);
        expect_reference(impl(), at_end, 0, text.size());
      }
    }
  }
}

TEST_P(VectorPointReader, TellingItems) {
  struct {
    const char *text;
    unsigned count;
    float values[4];
    std::size_t next;
  } cases[] = {
      {"|256:192|300:100,1,140", 2, {256, 192, 300, 100}, 16}, // fixed '|ddd:ddd' twice
      {"|256:192|30:100,1,140", 1, {256, 192}, 8},             // fixed shape pairs only itself
      {"|256:19|300:10|1:1,1", 2, {256, 19, 300, 10}, 14},     // fixed '|ddd:dd' twice
      {"|1:2|3:4,1", 2, {1, 2, 3, 4}, 8},                      // fixed '|d:d' twice
      {"|1:2|34:5,1", 1, {1, 2}, 4},                           // '|d:d', then another shape
      {"|12:3456|9999:0,1", 2, {12, 3456, 9999, 0}, 15},       // general shape, two lengths
      {"|0000:0001,1", 1, {0, 1}, 10},
      {"|12:34,56:78|",
       1,
       {12, 34},
       6},                      // a ',' ends the path                         // leading zeros
      {"|12345:1,1", 0, {}, 0}, // five digits
      {"|1:12345,1", 0, {}, 0},
      {"|-1:2,1", 0, {}, 0},  // sign
      {"|1.5:2,1", 0, {}, 0}, // fraction
      {"| 1:2,1", 0, {}, 0},  // white space
      {"|1 :2,1", 0, {}, 0},
      {"|1:2 ,1", 0, {}, 0},
      {"|1:2:3,1", 0, {}, 0}, // three numbers
      {"|:1,1", 0, {}, 0},    // empty x
      {"|1:,1", 0, {}, 0},    // empty y
      {"|1,2,1", 0, {}, 0},   // no ':'
      {"|1:2x", 0, {}, 0},    // wrong stop
      {"|L|1:2,1", 0, {}, 0}, // curve change
      {"|,1,1", 0, {}, 0},    // bar at the path's end
      {"1:2,1", 0, {}, 0},    // no bar
      {"|1:2", 0, {}, 0},     // line ends inside the item
  };
  for (const auto &c : cases) {
    GuardedBuffer buffer(c.text);
    VectorPoints got = read(impl(), buffer, 0, buffer.size());
    ASSERT_EQ(got.count, c.count) << c.text;
    if (c.count == 0)
      continue;
    EXPECT_EQ(got.next, buffer.data() + c.next) << c.text;
    for (unsigned i = 0; i < c.count; ++i) {
      EXPECT_EQ(got.points[i].x, c.values[2 * i]) << c.text;
      EXPECT_EQ(got.points[i].y, c.values[2 * i + 1]) << c.text;
    }
    expect_reference(impl(), buffer, 0, buffer.size());
  }
}

// Random runs of items, some of them broken by stray bytes or lengths out of range, read from
// every '|' with a random line end, the last ones near the end of the buffer.
TEST_P(VectorPointReader, RandomTextMatchesTheReference) {
  std::mt19937 rng(7);
  const std::string_view strays = "|:,. -+eB0";
  auto stray = [&] { return strays[rng() % strays.size()]; };
  std::string text;
  while (text.size() < 60000) {
    text += rng() % 12 != 0 ? '|' : ','; // a ',' ends the path: what follows is no point
    text += random_digits(rng, rng() % 6);
    text += rng() % 10 != 0 ? ':' : stray();
    text += random_digits(rng, rng() % 6);
    if (rng() % 8 == 0)
      text += stray();
    if (rng() % 6 == 0)
      text += ",1,100";
  }
  GuardedBuffer buffer(text);
  unsigned steps[3] = {};
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '|')
      continue;
    std::size_t length = std::min<std::size_t>(rng() % 40, text.size() - at);
    ++steps[expect_reference(impl(), buffer, at, length)];
  }
  EXPECT_GT(steps[1], 100u);
  EXPECT_GT(steps[2], 10u);
}

TEST(GenericPointReader, DeclinesEveryItem) {
  GuardedBuffer buffer("|256:192|300:100,1,140");
  EXPECT_EQ(read(vesk::generic_implementation(), buffer, 0, buffer.size()).count, 0u);
}

VESK_TEST_EVERY_IMPLEMENTATION(VectorPointReader);

} // namespace
