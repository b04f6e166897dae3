// The hit-object fast path of every implementation: the AVX2 pattern-table reader and the
// generic byte loop take exactly the same lines and read the same values.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hitobjects/pattern_table.h"
#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::FastHitObject;
using vesk::generic::HitObjectFieldLengths;
using vesk::test::GuardedBuffer;

// The five leading fields read the plain way: five comma-separated runs of digits.
struct ReferenceFields {
  float x, y;
  std::uint32_t type, hit_sound;
  double time;
  std::size_t end; // offset of the byte after the hit-sound field
};

std::optional<ReferenceFields> read_reference(std::string_view line) {
  std::uint64_t values[5] = {};
  std::size_t pos = 0;
  for (int field = 0; field < 5; ++field) {
    if (field > 0) {
      if (pos >= line.size() || line[pos] != ',')
        return std::nullopt;
      ++pos;
    }
    std::size_t start = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos - start < 12)
      values[field] = values[field] * 10 + static_cast<std::uint64_t>(line[pos++] - '0');
    if (pos == start)
      return std::nullopt;
  }
  return ReferenceFields{
      static_cast<float>(values[0]),         static_cast<float>(values[1]),
      static_cast<std::uint32_t>(values[3]), static_cast<std::uint32_t>(values[4]),
      static_cast<double>(values[2]),        pos};
}

// The circle shortcut's sample after the hit-sound field at offset end: ',' and four runs of 1 to
// 9 digits, each ended by ':', with the fourth ':' inside the line's first 32 bytes. Returns the
// sample's length (up to the next ',' or the line's end), or nothing.
std::optional<std::size_t> shortcut_sample(std::string_view line, std::size_t end) {
  if (end >= line.size() || line[end] != ',')
    return std::nullopt;
  std::size_t pos = end + 1;
  for (int run = 0; run < 4; ++run) {
    std::size_t start = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
      ++pos;
    if (pos == start || pos - start > 9 || pos >= line.size() || line[pos] != ':')
      return std::nullopt;
    ++pos;
  }
  if (pos > 32)
    return std::nullopt;
  std::size_t comma = line.find(',', end + 1);
  return (comma == std::string_view::npos ? line.size() : comma) - (end + 1);
}

struct Attempt {
  bool taken;
  FastHitObject out;
};

// Offers the line of length bytes at offset at of the buffer to the implementation's fast path.
Attempt offer(const vesk::Implementation &impl, const GuardedBuffer &buffer, std::size_t at,
              std::size_t length) {
  Attempt attempt{};
  attempt.taken = impl.try_fast_hit_object(buffer.data() + at, length, buffer.end(), attempt.out);
  return attempt;
}

// Checks a taken line against the reference: the five values, the position after them, the
// circle shortcut, and every other field of the draft fresh.
void expect_reference_draft(const GuardedBuffer &buffer, std::size_t at, std::size_t length,
                            const Attempt &got) {
  const char *start = buffer.data() + at;
  std::string_view line(start, length);
  std::optional<ReferenceFields> want = read_reference(line);
  ASSERT_TRUE(want.has_value()) << line;
  const HitObject &draft = got.out.draft;
  EXPECT_EQ(draft.x, want->x) << line;
  EXPECT_EQ(draft.y, want->y) << line;
  EXPECT_EQ(draft.type, want->type) << line;
  EXPECT_EQ(draft.hit_sound, want->hit_sound) << line;
  EXPECT_EQ(draft.start_time, want->time) << line;
  EXPECT_EQ(got.out.after_fields, start + want->end) << line;
  bool circle = (want->type & 1) != 0;
  std::optional<std::size_t> sample =
      circle ? shortcut_sample(line, want->end) : std::optional<std::size_t>{};
  EXPECT_EQ(got.out.complete, circle && (want->end == length || sample.has_value())) << line;
  if (sample) {
    EXPECT_EQ(draft.hit_sample.data, start + want->end + 1) << line;
    EXPECT_EQ(draft.hit_sample.length, *sample) << line;
  } else {
    EXPECT_EQ(draft.hit_sample.length, 0u) << line;
  }
  EXPECT_EQ(draft.end_time, 0.0) << line;
  EXPECT_EQ(draft.slider_index, -1) << line;
  EXPECT_FALSE(draft.new_combo) << line;
  EXPECT_EQ(draft.combo_skip, 0) << line;
}

std::string random_digits(std::mt19937 &rng, unsigned count) {
  std::string digits;
  for (unsigned i = 0; i < count; ++i)
    digits += static_cast<char>('0' + rng() % 10);
  return digits;
}

std::string random_fields(std::mt19937 &rng, HitObjectFieldLengths l) {
  std::string time = random_digits(rng, l.time);
  if (l.time == 10 && rng() % 2 == 0)
    time[0] = static_cast<char>('0' + rng() % 2); // keep half of the 10-digit times in range
  return random_digits(rng, l.x) + ',' + random_digits(rng, l.y) + ',' + time + ',' +
         random_digits(rng, l.type) + ',' + random_digits(rng, l.hit_sound);
}

// Every pattern, with random digits and each kind of tail, placed before a line break, before
// bytes that only the length excludes from the line, and at the end of the buffer: the fast path
// takes exactly the lines whose time is in range and reads the reference's values.
class HitObjectFastPath : public vesk::test::EveryImplementation {};

TEST_P(HitObjectFastPath, EveryPatternReadsTheReferenceValues) {
  std::mt19937 rng(540);
  const std::string tails[] = {"",
                               ",0:0:0:0:",
                               ",3:1:2:9:",
                               ",0:0:0:0:x",
                               ",0:0:0:0",
                               ",",
                               ",B|256:192|300:100,1,140",
                               ",3000",
                               ",1:2:0:70:",
                               ",0:0:0:0:hit.wav",
                               ",0:0:0:0:a,b",
                               ",123456789:2:3:4:",
                               ",1234567890:2:3:4:",
                               ",1:2::4:",
                               ",1:2;3:4:",
                               ",1:2:3:4;",
                               ",1:2:3"};
  const std::string followers[] = {"\r\n7,7,7,1,0\n", "12,3:4:5:6:,9\n"};
  unsigned taken = 0, declined = 0;
  auto check = [&](const GuardedBuffer &buffer, std::size_t at, std::size_t length) {
    std::string_view line = buffer.view().substr(at, length);
    bool in_range = read_reference(line)->time <= 2147483647.0;
    Attempt got = offer(impl(), buffer, at, length);
    ASSERT_EQ(got.taken, in_range) << line;
    if (got.taken)
      expect_reference_draft(buffer, at, length, got);
    ++(got.taken ? taken : declined);
  };
  for (unsigned index = 0; index < vesk::generic::hit_object_pattern_count; ++index) {
    HitObjectFieldLengths lengths = vesk::generic::hit_object_pattern_lengths(index);
    ASSERT_EQ(vesk::generic::hit_object_pattern_index(lengths), index);
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> lines; // offset, length
    for (unsigned sample = 0; sample < 6; ++sample) {
      std::string fields = random_fields(rng, lengths);
      for (const std::string &tail : tails) {
        lines.emplace_back(text.size(), fields.size() + tail.size());
        text += fields + tail + followers[lines.size() % 2];
      }
      std::string last = fields + tails[(index + sample) % std::size(tails)];
      GuardedBuffer at_end(last);
      check(at_end, 0, last.size());
    }
    GuardedBuffer buffer(text);
    for (auto [at, length] : lines)
      check(buffer, at, length);
  }
  EXPECT_GT(taken, 0u);
  EXPECT_GT(declined, 0u);
}

struct TakenCase {
  const char *line;
  float x, y;
  double time;
  std::uint32_t type, hit_sound;
};

TEST_P(HitObjectFastPath, TellingLinesAreTaken) {
  const TakenCase cases[] = {
      {"256,192,12345,1,0", 256, 192, 12345, 1, 0},                 // the fixed 3,3,5,1,1 shape
      {"256,192,123456,1,0", 256, 192, 123456, 1, 0},               // the fixed 3,3,6,1,1 shape
      {"1,2,3,1,0", 1, 2, 3, 1, 0},                                 // the shortest pattern
      {"999,999,2147483647,128,99", 999, 999, 2147483647, 128, 99}, // longest, time at bound
      {"1,999,1234,101,47", 1, 999, 1234, 101, 47},                 // hit sound split across halves
      {"0,0,0000000000,0,00", 0, 0, 0, 0, 0},                       // zeros of every length
      {"1,2,1000000000,1,0", 1, 2, 1000000000, 1, 0},               // ten digits, in range
      {"256,192,12345,1,0,0:0:0:0:", 256, 192, 12345, 1, 0},        // fixed shape, short sample
      {"256,192,12345,1,0,", 256, 192, 12345, 1, 0},                // empty sixth field
      {"256,192,123456,6,2,B|1:2,1,100", 256, 192, 123456, 6, 2},   // slider, fixed shape
      {"1,2,3,1,0,0:0:0:0:x", 1, 2, 3, 1, 0},                       // sample with a file name
      {"1,2,3,1,0,0:0:0:0:,x", 1, 2, 3, 1, 0},                    // sample followed by more fields
      {"64,192,1000,128,0,1500:0:0:0:0:", 64, 192, 1000, 128, 0}, // hold note
      {"1,2,3,12,0,4000", 1, 2, 3, 12, 0},                        // spinner
  };
  for (const TakenCase &c : cases) {
    GuardedBuffer buffer(c.line);
    Attempt got = offer(impl(), buffer, 0, buffer.size());
    ASSERT_TRUE(got.taken) << c.line;
    EXPECT_EQ(got.out.draft.x, c.x) << c.line;
    EXPECT_EQ(got.out.draft.y, c.y) << c.line;
    EXPECT_EQ(got.out.draft.start_time, c.time) << c.line;
    EXPECT_EQ(got.out.draft.type, c.type) << c.line;
    EXPECT_EQ(got.out.draft.hit_sound, c.hit_sound) << c.line;
    expect_reference_draft(buffer, 0, buffer.size(), got);
  }
}

TEST_P(HitObjectFastPath, LinesOutsideThePatternsAreDeclined) {
  const char *cases[] = {
      "999,999,2147483648,128,99", // time one above the bound
      "1,2,9999999999,1,0",        // ten-digit time far above it
      "1000,0,0,1,0",              // x of four digits
      "0,1000,0,1,0",              // y of four digits
      "0,0,0,1000,0",              // type of four digits
      "0,0,0,1,100",               // hit sound of three digits
      "1,2,00000000001,1,0",       // time of eleven digits
      "-1,0,0,1,0",                // sign
      "1.5,0,0,1,0",               // fraction
      " 1,0,0,1,0",                // leading space
      "1, 0,0,1,0",                // space after a comma
      "1,2,3,1,0 ",                // trailing space
      "1,2,3,1,0:0",               // hit sound ended by another byte
      "1,2,3,1,0.5",               // fractional hit sound
      "1,2,3,1",                   // four fields
      "256,192,1000,1",            // four fields, longer
      "1,2,3",                     // three fields
      ",1,2,3,4",                  // empty x
      "1,,2,3,4",                  // empty y
      "1,2,,3,4",                  // empty time
      "1,2,3,,4",                  // empty type
      "1,2,3,4,",                  // empty hit sound
      "1;2,3,4,5",                 // wrong separator
      "1,2,3;4,5",                 // wrong separator before type
      "",                          // empty line
      "[HitObjects]",              // header
      "// 1,2,3,4,5",              // comment
      "256,192,12345,1,0x",        // fixed shape's masks, but not its terminator
      "256,192,12345 1,0",         // fixed shape's non-digits, not its commas
  };
  for (const char *line : cases) {
    GuardedBuffer buffer(line);
    EXPECT_FALSE(offer(impl(), buffer, 0, buffer.size()).taken) << line;
  }
}

// Bytes after the line's length must not count even when they would complete a field.
TEST_P(HitObjectFastPath, BytesBeyondTheLengthNeverCount) {
  struct {
    const char *text;
    std::size_t length;
    bool taken;
  } cases[] = {
      {"1,2,3,1,05", 9, true},           // the next byte would lengthen the hit sound
      {"1,2,3,1,0", 8, false},           // the hit sound itself is cut off
      {"1,2,3,1,0,0:0:0:0:", 17, true},  // sample cut by one byte: no shortcut
      {"256,192,12345,1,0,", 16, false}, // fixed shape cut inside the hit sound
      {"256,192,12345,1,0", 13, false},  // fixed shape cut after the time
  };
  for (const auto &c : cases) {
    GuardedBuffer buffer(c.text);
    Attempt got = offer(impl(), buffer, 0, c.length);
    ASSERT_EQ(got.taken, c.taken) << c.text << " cut at " << c.length;
    if (got.taken)
      expect_reference_draft(buffer, 0, c.length, got);
  }
}

// Lines of the typical shapes with one byte changed, cut or extended, at the end of the buffer
// and followed by more text: every implementation takes the generic one's lines, with the same
// values, so that both count the same lines as read by the fast path.
TEST_P(HitObjectFastPath, TakesTheGenericImplementationsLines) {
  const std::string seeds[] = {"256,192,12345,1,0",
                               "256,192,123456,6,2,B|1:2,1,100",
                               "1,2,3,1,0,0:0:0:0:",
                               "999,999,2147483647,128,99",
                               "1,999,1234,101,47",
                               "64,192,1000,128,0,1500:0:0:0:0:",
                               "0,0,0000000000,0,00",
                               "12,34,5678901234,5,6,7",
                               "99,999,214748364,1,99,1:2:3:4:a",
                               "64,64,500,1,0,1:2:0:70:a.wav,x"};
  const char bytes[] = {'0', '5', '9', ',', ':', '.', '-', ' ', '\r', '|', 'x', '\0', '/'};
  std::mt19937 rng(2026);
  unsigned taken = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string line = seeds[rng() % std::size(seeds)];
    for (unsigned edits = 1 + rng() % 3; edits > 0; --edits) {
      std::size_t at = rng() % (line.size() + 1);
      char byte = bytes[rng() % std::size(bytes)];
      switch (rng() % 3) {
      case 0:
        if (at < line.size())
          line[at] = byte;
        break;
      case 1:
        line.insert(at, 1, byte);
        break;
      default:
        line.erase(at, 1);
        break;
      }
    }
    GuardedBuffer buffer(line + (round % 2 ? "" : ",1,2,3\n4,5,6,7,8"));
    Attempt got = offer(impl(), buffer, 0, line.size());
    Attempt want = offer(reference(), buffer, 0, line.size());
    ASSERT_EQ(got.taken, want.taken) << testing::PrintToString(line);
    if (!got.taken)
      continue;
    ++taken;
    expect_reference_draft(buffer, 0, line.size(), got);
    EXPECT_EQ(got.out.draft.hit_sample.data, want.out.draft.hit_sample.data) << line;
    EXPECT_EQ(got.out.after_fields, want.out.after_fields) << line;
    EXPECT_EQ(got.out.complete, want.out.complete) << line;
  }
  EXPECT_GT(taken, 10000u);
}

VESK_TEST_EVERY_IMPLEMENTATION(HitObjectFastPath);

} // namespace
