// Single lines of the sections with vector readers ([Events], [TimingPoints], [HitObjects]) in
// many forms, each swept over its lengths (zeros inserted into one number, so the line crosses
// the 32- and 64-byte block bounds), its line end (none, LF, CRLF, CR), every point where the
// buffer can end inside it, tight host arrays and three format versions. Every implementation
// must agree with the generic one bit for bit, counters included; and what follows a line's
// end (another section's bytes) must change nothing about it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "support/parse_target.h"
#include "vesk/engine.h"

namespace {

using vesk::test::Capacities;
using vesk::test::GuardedBuffer;
using vesk::test::ParseTarget;

// A line of a section; '@' marks where the sweep inserts zeros (a line without one is taken
// as it is).
struct LineCase {
  const char *section;
  const char *line;
};

constexpr LineCase line_cases[] = {
    // Breaks: the short reader's two times of up to 7 digits, and every form next to it.
    {"Events", "2,@100,200"},
    {"Events", "2,100,@200"},
    {"Events", "2,1234567,7654321"},
    {"Events", "2,12345678,1"},
    {"Events", "2,1,12345678"},
    {"Events", "2,1,2"},
    {"Events", "2,1,"},
    {"Events", "2,,1"},
    {"Events", "2,-100,200"},
    {"Events", "2,+100,200"},
    {"Events", "2,100,+200"},
    {"Events", "2,1e3,2000"},
    {"Events", "2,100.5,200.25"},
    {"Events", "2,100,200 "},
    {"Events", "2,100,200\t"},
    {"Events", "2, 100,200"},
    {"Events", "2,100 ,200"},
    {"Events", "2,300,200"},
    {"Events", "2,100,200,300"},
    {"Events", "Break,@100,2000000"},
    {"Events", "Break,9999999,99999999"},
    {"Events", "2,1000000,9999999"},
    // Storyboard lines told from their first two or three bytes.
    {"Events", "Sprite,Foreground,Centre,\"a.png\",320,240"},
    {"Events", " F,0,@100,200,1,0"},
    {"Events", "  M,0,100,200,1,2,3,4"},
    {"Events", "   S,0,100,,1"},
    {"Events", "\tF,0,100,200,1,0"},
    {"Events", "\t\tF,0,100,200,1,0"},
    {"Events", " \tF,0,1,2"},
    {"Events", "_M,0,100,200,1,2,3,4"},
    {"Events", "__M,0,1,2"},
    {"Events", "//comment@"},
    {"Events", "/x"},
    {"Events", "/"},
    {"Events", " "},
    {"Events", "  "},
    {"Events", "  /x"},
    {"Events", "  //x"},
    {"Events", "S"},
    {"Events", "0,0,\"bg.jpg\",0,0"},
    {"Events", "Video,@100,\"v.avi\""},
    {"Events", "3,100,255,255,255"},
    // Timing points: eight and six fields, and their neighbours.
    {"TimingPoints", "@100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,@500.25,4,2,1,60,1,0"},
    {"TimingPoints", "100,-@100,4,2,1,60,0,1"},
    {"TimingPoints", "100,-66.6666666666667,4,2,1,60,0,8"},
    {"TimingPoints", "100,333.333333333333333,4,2,1,60,1,0"},
    {"TimingPoints", "12345678,500,4,2,1,60,1,0"},
    {"TimingPoints", "123456789,500,4,2,1,60,1,0"},
    {"TimingPoints", "-100,500,4,2,1,60,1,0"},
    {"TimingPoints", "+100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,+500,4,2,1,60,1,0"},
    {"TimingPoints", "100,5e2,4,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,60,2,0"},
    {"TimingPoints", "100,500,4,2,1,60,1,1234"},
    {"TimingPoints", "100,500,4,2,1,60,1,12345"},
    {"TimingPoints", "100,500,4,4,1,60,1,0"},
    {"TimingPoints", "100,500,1234,3,1234,1234,1,0"},
    {"TimingPoints", "100,500,4,2,1,@60"},
    {"TimingPoints", "100,-50,4,2,1,60"},
    {"TimingPoints", "100,-50,4,2,1,"},
    {"TimingPoints", "100,500,4,2,1"},
    {"TimingPoints", "100,500,4,2,1,60,1"},
    {"TimingPoints", "100,500,4,2,1,60,1,0,"},
    {"TimingPoints", "100,500,4,2,1,60,1,0 "},
    {"TimingPoints", "100,500,4,2,,60,1,0"},
    {"TimingPoints", "100,500"},
    {"TimingPoints", "1,1,1,1,1,1"},
    {"TimingPoints", " 100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,500.,4,2,1,60,1,0"},
    {"TimingPoints", "100,.5,4,2,1,60,1,0"},
    {"TimingPoints", "100,1.2.3,4,2,1,60,1,0"},
    {"TimingPoints", "100,-,4,2,1,60,1,0"},
    // Hit objects: the fast path's shapes and the circle's sample from the masks.
    {"HitObjects", "256,192,@1000,1,0"},
    {"HitObjects", "256,192,@1000,5,2,0:0:0:0:"},
    {"HitObjects", "256,192,1000,1,0,1:2:3:4:"},
    {"HitObjects", "256,192,1000,1,0,@1:2:3:40:hit.wav"},
    {"HitObjects", "1,2,3,1,0,123456789:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,1234567890:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,999999999:999999999:0:0:"},
    {"HitObjects", "1,2,3,1,0,4:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:,x"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:a,b"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:a.wav@,b"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0"},
    {"HitObjects", "1,2,3,1,0,0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0::0:"},
    {"HitObjects", "1,2,3,1,0,-1:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0: "},
    {"HitObjects", "1,2,3,1,0,"},
    {"HitObjects", "1,2,3,1,0,,"},
    {"HitObjects", "1,2,1234567890,1,0"},
    {"HitObjects", "1,2,2147483647,1,0"},
    {"HitObjects", "1,2,2147483648,1,0"},
    {"HitObjects", "1,2,12345678901,1,0"},
    {"HitObjects", "1234,2,3,1,0"},
    {"HitObjects", "1,2,3,1234,0"},
    {"HitObjects", "1,2,3,1,123"},
    {"HitObjects", "-1,2,3,1,0"},
    {"HitObjects", "+1,2,3,1,0"},
    {"HitObjects", "1,2,3,1,0\t"},
    {"HitObjects", "1.5,2.5,3,1,0"},
    {"HitObjects", "1,2,3,1,0:0"},
    {"HitObjects", "256,192,1000,12,2000"},
    {"HitObjects", "256,192,1000,12,0,@2000,0:0:0:0:"},
    {"HitObjects", "256,192,1000,128,0,2000:0:0:0:0:"},
    // Sliders: point runs, the tail from the masks, and the general forms beside them.
    {"HitObjects", "100,100,1000,2,0,B|200:200|300:100|400:200,1,@140"},
    {"HitObjects", "100,100,1000,2,0,L|1:2|12:34|123:456|1234:5678|9999:0,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11|"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11"},
    {"HitObjects", "100,100,1000,2,0,B|12345:1|2:2,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|-9:10|11.5:12|13:14|15:16|17:18,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8||11:12|13:14,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|:9|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:1x|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:10|B|11:12|P|13:14|15:16,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|+3:4|5:6|7:8|0009:0010,1,100"},
    {"HitObjects", "100,100,1000,2,0,P|1:2|3:4,1,100,2|0|2,0:0|1:2|3:0,1:2:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|@1:2,2,100,2|0,0:0|1:2,1:2:0:0:a.wav"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,1234567,100.5"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,12345678,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,0,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,-1,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,+2,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,12345678"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,123456789"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,-100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,1e2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100 "},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,,,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2,0:0:0:0:,extra"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,x:y|1:2,0:0:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2,0:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2 ,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2"},
    {"HitObjects", "100,100,1000,2,0,L"},
    {"HitObjects", "100,100,1000,2,0,"},
};

constexpr int format_versions[] = {14, 128, 3};
constexpr std::size_t max_zeros = 40;

std::string with_zeros(std::string_view line, std::size_t zeros) {
  std::string out(line);
  const std::size_t at = out.find('@');
  if (at != std::string::npos)
    out.replace(at, 1, std::string(zeros, '0'));
  return out;
}

std::string head(int version, const char *section) {
  return "qel file format v" + std::to_string(version) + "\n[" + section + "]\n";
}

// Room for any line here, then arrays too small for it: every count from 0 to 2 everywhere,
// and slider points and segments one short after another.
std::vector<Capacities> capacity_sets(bool slider) {
  std::vector<Capacities> sets{{4, 4, 4, 4, 4, 64, 64, 4}};
  for (std::uint64_t n = 0; n <= 2; ++n)
    sets.push_back({n, n, n, n, n, n, n, n});
  if (slider) {
    for (std::uint64_t n = 0; n <= 13; ++n)
      sets.push_back({4, 4, 4, 4, 4, 64, n, 4});
    for (std::uint64_t n = 0; n <= 5; ++n)
      sets.push_back({4, 4, 4, 4, 4, n, 64, 4});
  }
  return sets;
}

std::string parse_with(const vesk::Implementation &impl, const GuardedBuffer &input,
                       ParseTarget &target) {
  impl.parse_beatmap(input.data(), input.size(), &target.record, VESK_SECTION_ALL);
  return target.check_host_contract();
}

// Empty when every implementation agrees with the generic one on text.
std::string disagreement(std::string_view text, const Capacities &caps) {
  GuardedBuffer input(text);
  const BeatmapRecord preset = vesk::test::typical_preset();
  ParseTarget expected(caps, preset);
  if (std::string broken = parse_with(vesk::generic_implementation(), input, expected);
      !broken.empty())
    return "generic: " + broken;
  for (const vesk::Implementation *each : vesk::available_implementations()) {
    if (each == &vesk::generic_implementation())
      continue;
    ParseTarget tested(caps, preset);
    if (std::string broken = parse_with(*each, input, tested); !broken.empty())
      return std::string(each->name) + ": " + broken;
    if (std::string diff = vesk::test::compare_parses(tested, input.data(), expected, input.data());
        !diff.empty())
      return std::string(each->name) + ": " + diff;
  }
  return {};
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

bool is_slider(const LineCase &c) {
  return std::string_view(c.line).find('|') != std::string::npos;
}

std::vector<std::string> swept_lines(const LineCase &c) {
  std::vector<std::string> lines;
  const bool sweeps = std::string_view(c.line).find('@') != std::string::npos;
  for (std::size_t zeros = 0; zeros <= (sweeps ? max_zeros : 0); ++zeros)
    lines.push_back(with_zeros(c.line, zeros));
  return lines;
}

TEST(LineForms, EveryImplementationAgreesAtEveryLengthAndLineEnd) {
  for (const LineCase &c : line_cases) {
    const std::vector<Capacities> sets = capacity_sets(is_slider(c));
    for (int version : format_versions) {
      for (const std::string &line : swept_lines(c)) {
        for (const char *line_end : {"", "\n", "\r\n", "\r"}) {
          const std::string text = head(version, c.section) + line + line_end;
          for (std::size_t i = 0; i < sets.size(); ++i)
            EXPECT_EQ(disagreement(text, sets[i]), "")
                << escaped(text) << " (capacity set " << i << ")";
        }
      }
    }
  }
}

TEST(LineForms, EveryImplementationAgreesWhereTheBufferEndsInsideALine) {
  for (const LineCase &c : line_cases) {
    for (int version : format_versions) {
      const std::vector<std::string> lines = swept_lines(c);
      for (const std::string &line : {lines.front(), lines.back()}) {
        const std::string text = head(version, c.section) + line;
        for (std::size_t size = head(version, c.section).size(); size < text.size(); ++size)
          EXPECT_EQ(disagreement(text.substr(0, size), capacity_sets(false).front()), "")
              << escaped(text.substr(0, size));
      }
    }
  }
}

// Another section's bytes after the line's end: two texts that differ only there.
TEST(LineForms, BytesAfterTheLineEndChangeNothing) {
  const std::string followers[][2] = {
      {"[Zz]\n1,2,3,1,0,0:0:0:0:|1:2|3:4,5,6\n", "[Zz]\n........................ ..........\n"},
      {"[Zz]\n", "\n\n\n\n\n"},
      {"\n", "\r"},
  };
  for (const LineCase &c : line_cases) {
    for (const std::string &line : swept_lines(c)) {
      const std::string text = head(14, c.section) + line + "\n";
      for (const auto &pair : followers) {
        GuardedBuffer a(text + pair[0]), b(text + pair[1]);
        for (const vesk::Implementation *each : vesk::available_implementations()) {
          const Capacities caps = capacity_sets(false).front();
          ParseTarget ta(caps, vesk::test::typical_preset()),
              tb(caps, vesk::test::typical_preset());
          each->parse_beatmap(a.data(), a.size(), &ta.record, VESK_SECTION_ALL);
          each->parse_beatmap(b.data(), b.size(), &tb.record, VESK_SECTION_ALL);
          EXPECT_EQ(vesk::test::compare_parses(ta, a.data(), tb, b.data()), "")
              << each->name << ": " << escaped(text) << " then " << escaped(pair[0]) << " / "
              << escaped(pair[1]);
        }
      }
    }
  }
}

} // namespace
