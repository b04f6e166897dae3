// The point-run reader against a reference that reads each item's numbers with the generic
// implementation's plain scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::PointRun;
using vesk::test::GuardedBuffer;

// The text of one number that the run reader is meant to take: an optional '-', then digits
// with at most one '.', at least one digit in all.
bool is_short_decimal_text(std::string_view text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  unsigned digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && points++ == 0)
      continue;
    else
      return false;
  }
  return digits >= 1 && digits <= 16;
}

// The plain reading of one number's whole text, as the slider reader would read it.
bool read_plain(std::string_view text, float &out) {
  GuardedBuffer number{std::string(text)};
  const char *stop = vesk::generic_implementation().scan_float_bounded(number.data(), number.end(),
                                                                       out, 131072.0f);
  return stop == number.end();
}

float truncated(float value) { return static_cast<float>(static_cast<std::int32_t>(value)); }

// The run the reader should take from the '|' at the start of line: every item x ':' y whose
// numbers are short decimals within the bound, followed by '|' or ','; it stops after a ',' and
// before any other item.
struct ReferenceRun {
  std::vector<::PathPoint> points;
  std::size_t next = 0;
};

ReferenceRun read_reference_run(std::string_view line, bool truncate, std::size_t room) {
  ReferenceRun run;
  std::size_t bar = 0;
  while (run.points.size() < room) {
    std::size_t colon = line.find_first_of(":|,", bar + 1);
    if (colon == std::string_view::npos || line[colon] != ':')
      break;
    std::size_t stop = line.find_first_of(":|,", colon + 1);
    if (stop == std::string_view::npos || line[stop] == ':')
      break;
    std::string_view x = line.substr(bar + 1, colon - bar - 1);
    std::string_view y = line.substr(colon + 1, stop - colon - 1);
    ::PathPoint point;
    if (!is_short_decimal_text(x) || !is_short_decimal_text(y) || !read_plain(x, point.x) ||
        !read_plain(y, point.y))
      break;
    if (truncate)
      point = {truncated(point.x), truncated(point.y)};
    run.points.push_back(point);
    run.next = bar = stop;
    if (line[stop] == ',')
      break;
  }
  return run;
}

// Reads from the '|' at offset at of the buffer, the line ending line_length bytes later.
PointRun read(const vesk::Implementation &impl, const GuardedBuffer &buffer, std::size_t at,
              std::size_t line_length, bool truncate, ::PathPoint *out, std::size_t room) {
  const char *bar = buffer.data() + at;
  return impl.read_point_run(bar, bar + line_length, buffer.end(), truncate, out, room);
}

// Compares one run with the reference, bit for bit; returns the number of points it read.
std::size_t expect_reference(const vesk::Implementation &impl, const GuardedBuffer &buffer,
                             std::size_t at, std::size_t line_length, bool truncate = false,
                             std::size_t room = 64) {
  std::string_view line = buffer.view().substr(at, line_length);
  ReferenceRun want = read_reference_run(line, truncate, room);
  std::vector<::PathPoint> got_points(room + 1, ::PathPoint{-7.0f, -7.0f});
  PointRun got = read(impl, buffer, at, line_length, truncate, got_points.data(), room);
  EXPECT_EQ(got.count, want.points.size()) << line;
  if (got.count != want.points.size())
    return want.points.size();
  EXPECT_EQ(got.next, buffer.data() + at + want.next) << line;
  for (std::size_t i = 0; i < got.count; ++i) {
    EXPECT_EQ(std::memcmp(&got_points[i], &want.points[i], sizeof(::PathPoint)), 0)
        << line << " point " << i;
  }
  EXPECT_EQ(got_points[room].x, -7.0f) << "written beyond room: " << line;
  return want.points.size();
}

// The reader's own tests; an implementation without one has nothing to test here.
class PointRunReader : public vesk::test::EveryImplementation {
protected:
  void SetUp() override {
    if (!impl().has_vector_readers)
      GTEST_SKIP() << impl().name << " has no vector reader";
  }
};

TEST_P(PointRunReader, TellingItems) {
  struct {
    const char *text;
    std::size_t count;
    std::size_t next;
  } cases[] = {
      {"|256:192|300:100,1,140", 2, 16}, // a ',' ends the path
      {"|1:2|34:5|6789:1234,1", 3, 19},  // every pair of lengths
      {"|0000:0001,1", 1, 10},           // leading zeros
      {"|12:34,56:78|", 1, 6},           // nothing after the ',' is a point
      {"|12345:1,1", 1, 8},              // five digits: the decimal rule
      {"|-1:2.5,1", 1, 7},               // sign and fraction
      {"|-0:-.5|5.:0.25,1", 2, 15},      // negative zero, bare point sides
      {"|1.5.5:2,1", 0, 0},              // two points
      {"|1-5:2,1", 0, 0},                // sign inside
      {"|+1:2,1", 0, 0},                 // plus: the plain reader's
      {"| 1:2,1", 0, 0},                 // white space: the plain reader's
      {"|1:2 ,1", 0, 0},
      {"|1:2:3,1", 0, 0},               // three numbers
      {"|:1,1", 0, 0},                  // empty x
      {"|1:,1", 0, 0},                  // empty y
      {"|-:1,1", 0, 0},                 // sign alone
      {"|.:1,1", 0, 0},                 // point alone
      {"|1,2,1", 0, 0},                 // no ':'
      {"|1:2x", 0, 0},                  // wrong stop
      {"|1e3:2,1", 0, 0},               // exponent
      {"|131073:0,1", 0, 0},            // beyond the bound: the plain reader rejects
      {"|131072:-131072,1", 1, 15},     // the bound itself
      {"|12345678901234567:1,1", 0, 0}, // seventeen digits
      {"|L|1:2,1", 0, 0},               // curve change
      {"|1:2|B|3:4,1", 1, 4},           // a curve change stops the run
      {"|,1,1", 0, 0},                  // bar at the path's end
      {"|1:2", 0, 0},                   // line ends inside the item
      {"|1:2|", 1, 4},                  // line ends after a '|'
  };
  for (const auto &c : cases) {
    GuardedBuffer buffer(c.text);
    ::PathPoint out[8];
    PointRun got = read(impl(), buffer, 0, buffer.size(), false, out, 8);
    EXPECT_EQ(got.count, c.count) << c.text;
    EXPECT_EQ(got.next, buffer.data() + c.next) << c.text;
    expect_reference(impl(), buffer, 0, buffer.size());
    expect_reference(impl(), buffer, 0, buffer.size(), true);
  }
}

// The run stops when the room is used up, leaving the next item's '|'.
TEST_P(PointRunReader, StopsWhenTheRoomIsUsed) {
  GuardedBuffer buffer("|1:2|3:4|5:6,1,100");
  for (std::size_t room = 0; room <= 3; ++room)
    expect_reference(impl(), buffer, 0, buffer.size(), false, room);
}

std::string random_digits(std::mt19937 &rng, unsigned count) {
  std::string digits;
  for (unsigned i = 0; i < count; ++i)
    digits += static_cast<char>('0' + rng() % 10);
  return digits;
}

std::string random_number(std::mt19937 &rng) {
  std::string text;
  if (rng() % 8 == 0)
    text += '-';
  text += random_digits(rng, rng() % 6);
  if (rng() % 3 == 0)
    text += '.' + random_digits(rng, rng() % 5);
  return text;
}

// Long runs of items, plain and fractional, some broken by stray bytes: read from every '|' with
// a random line end, across window ends and near the end of the buffer.
TEST_P(PointRunReader, RandomTextMatchesTheReference) {
  std::mt19937 rng(7);
  const std::string_view strays = "|:,. -+eB0";
  auto stray = [&] { return strays[rng() % strays.size()]; };
  std::string text;
  while (text.size() < 60000) {
    text += rng() % 16 != 0 ? '|' : ',';
    text += random_number(rng);
    text += rng() % 12 != 0 ? ':' : stray();
    text += random_number(rng);
    if (rng() % 10 == 0)
      text += stray();
    if (rng() % 12 == 0)
      text += ",1,100";
  }
  GuardedBuffer buffer(text);
  std::size_t runs[3] = {};
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '|')
      continue;
    std::size_t length = std::min<std::size_t>(rng() % 160, text.size() - at);
    std::size_t count = expect_reference(impl(), buffer, at, length, rng() % 2 == 0);
    ++runs[std::min<std::size_t>(count, 2)];
  }
  EXPECT_GT(runs[1], 100u);
  EXPECT_GT(runs[2], 100u);
}

TEST(GenericPointReader, DeclinesEveryItem) {
  GuardedBuffer buffer("|256:192|300:100,1,140");
  ::PathPoint out[4];
  EXPECT_EQ(read(vesk::generic_implementation(), buffer, 0, buffer.size(), false, out, 4).count,
            0u);
}

VESK_TEST_EVERY_IMPLEMENTATION(PointRunReader);

} // namespace
