// libvesk's sizing pass, block-wise with bit masks, against a byte-by-byte reading of the same
// rules on generated text, and bounds that always leave room for every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "vesk/vesk.h"

namespace vesk::test {
namespace {

// The four figures the byte-by-byte reading gives. element_lines is checked against all five
// per-line bounds, and slider_segments is derived from the other two counts.
struct Expected {
  std::uint64_t element_lines, slider_points, slider_segments, velocity_presets;
};

// Hands the view's pointer and size straight to vesk_measure_bounds. An empty view passes size 0.
VeskArrayBounds bounds_of(std::string_view text) {
  return vesk_measure_bounds(text.data(), text.size());
}

// Counts lines holding at least one comma, '|' bytes, and the most commas on any one line. For
// "1,2,3,4,5" that is 1 line, 0 bars and a most of 4, giving {1, 0, 1, 5}.
Expected bounds_byte_by_byte(std::string_view bytes) {
  std::uint64_t comma_lines = 0, bars = 0, most = 0, commas = 0;
  // Closes the current line. It counts the line only if it held a comma, then resets the tally so
  // commas never carry over into the next line.
  auto end_line = [&] {
    comma_lines += commas != 0;
    most = std::max(most, commas);
    commas = 0;
  };
  for (char byte : bytes) {
    // A '\n' or '\r' ends the line before it is tallied, so a line end is never a comma. In "\r\n"
    // the empty line between the two bytes adds nothing.
    if (byte == '\n' || byte == '\r')
      end_line();
    commas += byte == ',';
    bars += byte == '|';
  }
  // The last line needs no line end to count. On empty input this adds nothing, giving {0, 0, 0,
  // 3}.
  end_line();
  // Presets get room for one more value than the most commas on a line, and never less than 3.
  return {comma_lines, bars, bars + comma_lines, std::max<std::uint64_t>(most + 1, 3)};
}

void expect_same(std::string_view text) {
  VeskArrayBounds fast = bounds_of(text);
  Expected plain = bounds_byte_by_byte(text);
  // All five per-line bounds must equal the number of lines holding a comma.
  for (std::uint64_t lines :
       {fast.breaks, fast.combo_colours, fast.timing_points, fast.hit_objects, fast.sliders})
    EXPECT_EQ(lines, plain.element_lines);
  EXPECT_EQ(fast.slider_points, plain.slider_points);
  EXPECT_EQ(fast.slider_segments, plain.slider_segments);
  EXPECT_EQ(fast.velocity_presets, plain.velocity_presets);
}

TEST(ArraySizing, BlocksAgreeWithByteByByteReading) {
  std::mt19937 random(12345);
  // sizeof covers the explicit '\0' and the terminator. Subtracting one drops only the terminator,
  // so NUL and 'x' are drawn, and ',' twice as often as the rest.
  const char alphabet[] = "a,,|\n\r\0x";
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 0 to 299. The fixed seed makes every round repeat exactly.
    std::string text(random() % 300, 'a');
    for (char &byte : text)
      byte = alphabet[random() % (sizeof alphabet - 1)];
    SCOPED_TRACE(round);
    expect_same(text);
  }
}

TEST(ArraySizing, CountsWhatTheBoundsAreMadeOf) {
  struct {
    const char *text;
    std::uint64_t element_lines, slider_points, velocity_presets;
  } cases[] = {
      {"", 0, 0, 3},
      {"no commas here\n", 0, 0, 3},
      {"a,b\rc,d\ne,f\r\ng,h", 4, 0, 3}, // CR alone ends a line too
      {"1,1,1,2,0,B|1:1|2:2,1,100\n", 1, 2, 8},
      {"VelocityPresets: 1,2,3,4,5\n", 1, 0, 5},
      {",\n,\n,\n", 3, 0, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    VeskArrayBounds bounds = bounds_of(c.text);
    EXPECT_EQ(bounds.hit_objects, c.element_lines);
    EXPECT_EQ(bounds.slider_points, c.slider_points);
    // Segments are bounded by bars plus comma lines. In the slider case that is 2 + 1 = 3.
    EXPECT_EQ(bounds.slider_segments, c.slider_points + c.element_lines);
    EXPECT_EQ(bounds.velocity_presets, c.velocity_presets);
  }
  // A line that spans several 64-byte blocks keeps its commas together.
  std::string long_line = std::string(100, ',') + "\n" + std::string(70, 'x') + ",";
  // The first line holds 100 commas and the second holds 1, so there are two lines. Presets get
  // room for 100 + 1 = 101.
  EXPECT_EQ(bounds_of(long_line).timing_points, 2u);
  EXPECT_EQ(bounds_of(long_line).velocity_presets, 101u);
}

} // namespace
} // namespace vesk::test
