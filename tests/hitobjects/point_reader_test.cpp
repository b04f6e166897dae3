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

// How the run reader may treat one number's text: it must take an optional '-' and digits with
// at most one '.', at least one digit and at most 15 in all (the mantissa is then exact), and
// may take up to 18 digits (it declines where the mantissa would pass 2^53).
enum class Take { must, may, never };

Take number_take(std::string_view text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  unsigned digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && points++ == 0)
      continue;
    else
      return Take::never;
  }
  return digits == 0 || digits > 18 ? Take::never : digits <= 15 ? Take::must : Take::may;
}

// The plain reading of one number's whole text, as the slider reader would read it.
bool read_plain(std::string_view text, float &out) {
  GuardedBuffer number{std::string(text)};
  const char *stop = vesk::generic_implementation().scan_float_bounded(number.data(), number.end(),
                                                                       out, 131072.0f);
  return stop == number.end();
}

float truncated(float value) { return static_cast<float>(static_cast<std::int32_t>(value)); }

// One item x ':' y from the '|' at bar, followed by '|' or ','.
struct ReferenceItem {
  Take take = Take::never;
  ::PathPoint point{};
  std::size_t stop = 0; // offset of the '|' or ',' after it
};

ReferenceItem read_reference_item(std::string_view line, std::size_t bar, bool truncate) {
  ReferenceItem item;
  std::size_t colon = line.find_first_of(":|,", bar + 1);
  if (colon == std::string_view::npos || line[colon] != ':')
    return item;
  std::size_t stop = line.find_first_of(":|,", colon + 1);
  if (stop == std::string_view::npos || line[stop] == ':')
    return item;
  std::string_view x = line.substr(bar + 1, colon - bar - 1);
  std::string_view y = line.substr(colon + 1, stop - colon - 1);
  Take x_take = number_take(x), y_take = number_take(y);
  if (x_take == Take::never || y_take == Take::never || !read_plain(x, item.point.x) ||
      !read_plain(y, item.point.y))
    return item;
  if (truncate)
    item.point = {truncated(item.point.x), truncated(item.point.y)};
  item.take = x_take == Take::must && y_take == Take::must ? Take::must : Take::may;
  item.stop = stop;
  return item;
}

// Reads from the '|' at offset at of the buffer, the line ending line_length bytes later.
PointRun read(const vesk::Implementation &impl, const GuardedBuffer &buffer, std::size_t at,
              std::size_t line_length, bool truncate, ::PathPoint *out, std::size_t room) {
  const char *bar = buffer.data() + at;
  return impl.read_point_run(bar, bar + line_length, buffer.end(), truncate, out, room);
}

// Checks one run against the reference, bit for bit: every item it took may be taken and has
// the plain reader's values; it stopped after a ',', at the room's end, or before an item it
// was not bound to take. Returns the number of points it read.
std::size_t expect_reference(const vesk::Implementation &impl, const GuardedBuffer &buffer,
                             std::size_t at, std::size_t line_length, bool truncate = false,
                             std::size_t room = 64) {
  std::string_view line = buffer.view().substr(at, line_length);
  std::vector<::PathPoint> out(room + 1, ::PathPoint{-7.0f, -7.0f});
  PointRun got = read(impl, buffer, at, line_length, truncate, out.data(), room);
  std::size_t bar = 0;
  for (std::size_t i = 0; i < got.count; ++i) {
    ReferenceItem item = read_reference_item(line, bar, truncate);
    EXPECT_NE(item.take, Take::never) << line << " item " << i;
    EXPECT_EQ(std::memcmp(&out[i], &item.point, sizeof item.point), 0) << line << " item " << i;
    if (item.take == Take::never)
      return got.count;
    bar = item.stop;
    EXPECT_TRUE(i + 1 == got.count || line[bar] == '|') << line;
  }
  EXPECT_EQ(got.next, buffer.data() + at + bar) << line;
  bool ended = got.count != 0 && line[bar] == ',';
  if (!ended && got.count < room) {
    EXPECT_NE(read_reference_item(line, bar, truncate).take, Take::must)
        << line << " item " << got.count;
  }
  EXPECT_EQ(out[room].x, -7.0f) << "written beyond room: " << line;
  return got.count;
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
      // Fractional items whose two numbers are converted together, and the limits of that:
      // 8 digits, 5 before the point, no sign; the others one number after the other.
      {"|143.5:92.25|7:0.0001,1", 2, 21},
      {"|12345.678:0.1234567,1", 1, 20}, // 8 digits in each, 5 before the point
      {"|123456.5:1.5,1", 1, 13},        // 6 before the point
      {"|1.23456789:2.5,1", 1, 15},      // 9 digits
      {"|99999.999:131071.9,1", 1, 19},  // 6 before the point in y
      {"|-1.5:2.5|1.5:-2.5,1", 2, 18},   // a sign in either
      {"|1.5:2..5,1", 0, 0},             // two points in y
      {"|1.5:.,1", 0, 0},                // a point alone in y
      {"|.5:5.|00.00:0.,1", 2, 15},      // bare point sides, zeros
      {"|131072.0:0.5,1", 1, 13},        // the bound, 6 before the point
      {"|0.1:0.2|0.3:0.7|1.1:2.2|3.3:4.4|5.5:6.6|7.7:8.8,1", 6, 48},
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

// A plain item: x and y of 1 to 4 digits.
std::string plain_item(unsigned x_digits, unsigned y_digits) {
  return '|' + std::string("4321").substr(0, x_digits) + ':' +
         std::string("9876").substr(0, y_digits);
}

// count plain items whose lengths cycle with shift, so that the items, and the groups the
// reader converts together, end at every byte of the first 64-byte window and beyond it.
std::string plain_items(unsigned count, unsigned shift) {
  std::string text;
  for (unsigned i = 0; i < count; ++i)
    text += plain_item(1 + (i + shift) % 4, 1 + (3 * i + shift / 4) % 4);
  return text;
}

// Runs of plain items read as groups: across the end of the window, with the buffer going on
// after the line (plain-looking bytes that must not be read as items) and with the line at the
// buffer's end; with the line ending inside any item.
TEST_P(PointRunReader, PlainGroupsAcrossWindowsAndLineEnds) {
  const std::string beyond = plain_items(12, 5) + ",1,100";
  for (unsigned count = 1; count <= 14; ++count) {
    for (unsigned shift = 0; shift < 16; ++shift) {
      const std::string line = plain_items(count, shift) + ",1,100";
      GuardedBuffer followed(line + beyond), last(line);
      EXPECT_EQ(expect_reference(impl(), followed, 0, line.size()), count) << line;
      EXPECT_EQ(expect_reference(impl(), last, 0, line.size()), count) << line;
      if (count % 6 == 2 && shift % 4 == 1) {
        for (std::size_t cut = 1; cut < line.size() - 6; ++cut)
          expect_reference(impl(), followed, 0, cut);
      }
    }
  }
}

// One item that is not plain, in every place of a run of plain items: the run reads it one
// number after the other, or stops before it.
TEST_P(PointRunReader, OneOtherItemInEveryPlace) {
  const char *others[] = {"|1.5:2", "|7:0.25", "|12345:6", "|6:12345", "|-1:2",  "|1:-0",
                          "|1.:.5", "|+1:2",   "| 1:2",    "|1:2 ",    "|1::2",  "|:1",
                          "|1:",    "|1",      "|L|1:2",   "|B3|4:5",  "|1:2:3", "|1e3:2"};
  for (const char *other : others) {
    for (unsigned place = 0; place < 10; ++place) {
      const std::string line =
          plain_items(place, place) + other + plain_items(9 - place, 3) + ",1,100";
      GuardedBuffer buffer(line + plain_items(12, 0));
      const std::size_t count = expect_reference(impl(), buffer, 0, line.size());
      EXPECT_GE(count, place) << line;
      expect_reference(impl(), buffer, 0, line.size(), true);
    }
  }
}

// The room ends inside a group, at a group's end, or right after the path's last item.
TEST_P(PointRunReader, RoomEndsInsideAGroup) {
  for (unsigned shift : {0u, 7u}) {
    const std::string line = plain_items(11, shift) + ",1,100";
    GuardedBuffer buffer(line + plain_items(12, 1));
    for (std::size_t room = 0; room <= 12; ++room)
      EXPECT_EQ(expect_reference(impl(), buffer, 0, line.size(), false, room),
                std::min<std::size_t>(room, 11))
          << line << " room " << room;
  }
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
  text += random_digits(rng, rng() % 7);
  if (rng() % 3 == 0) {
    text += '.';
    text += random_digits(rng, rng() % 12); // up to 18 bytes in all
  }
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
