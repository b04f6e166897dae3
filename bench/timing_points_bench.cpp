// Throughput of a [TimingPoints] section as an editor writes it: a few uninherited points with
// long repeating beat lengths and many inherited ones, through the fast build (vector reader
// first) and the plain build (general reader alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sections/line_window.h"
#include "sections/timing_point_fast_path.h"
#include "sections/timing_points.h"

namespace vesk::plain {
const char *parse_timing_points_section(BeatmapRecord &record, std::uint64_t &timing_point_count,
                                        const char *begin, const char *end,
                                        std::int32_t time_offset);
} // namespace vesk::plain

namespace {

struct Section {
  std::string text;
  std::size_t lines = 0;
};

Section make_section(std::size_t line_count) {
  const char *uninherited[] = {"333.333333333333", "461.538461538462", "352.941176470588", "500",
                               "428.571428571429", "315.789473684211", "272.727272727273", "400"};
  const char *inherited[] = {"-66.6666666666667",
                             "-100",
                             "-50",
                             "-133.333333333333",
                             "-83.3333333333333",
                             "-76.9230769230769",
                             "-125",
                             "-90.9090909090909"};
  std::mt19937 random(7);
  Section section;
  long time = 1234;
  for (std::size_t i = 0; i < line_count; ++i) {
    time += 50 + static_cast<long>(random() % 4000);
    bool red = random() % 10 == 0;
    const char *beat_length = red ? uninherited[random() % 8] : inherited[random() % 8];
    char line[96];
    std::snprintf(line, sizeof line, "%ld,%s,%d,%u,%u,%u,%d,%d\r\n", time, beat_length,
                  red ? 4 : 4 - static_cast<int>(random() % 2),
                  1 + static_cast<unsigned>(random() % 3), static_cast<unsigned>(random() % 4),
                  5 + static_cast<unsigned>(random() % 96), red ? 1 : 0, random() % 5 == 0 ? 8 : 0);
    section.text += line;
    ++section.lines;
  }
  return section;
}

const Section &section() {
  static const Section generated = make_section(4000);
  return generated;
}

// Share of the section's lines that the vector reader takes.
double fast_path_share(const Section &s) {
  const char *pos = s.text.data(), *end = pos + s.text.size();
  std::size_t taken = 0;
  while (pos < end) {
    vesk::WindowLine line = vesk::load_window_line(pos, end);
    TimingPoint point;
    taken += vesk::try_fast_timing_point(pos, line.line.length, line.commas, line.non_digits, 0,
                                         end, point);
    pos = line.line.next;
  }
  return static_cast<double>(taken) / static_cast<double>(s.lines);
}

template <bool fast> void parse_section(benchmark::State &state) {
  const Section &s = section();
  std::vector<TimingPoint> points(s.lines);
  for (auto _ : state) {
    BeatmapRecord record{};
    record.timing_points = {points.data(), points.size()};
    std::uint64_t count = 0;
    const char *begin = s.text.data(), *end = begin + s.text.size();
    if constexpr (fast)
      vesk::fast::parse_timing_points_section(record, count, begin, end, 0);
    else
      vesk::plain::parse_timing_points_section(record, count, begin, end, 0);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(points.data());
    if (count != s.lines)
      state.SkipWithError("a line was rejected");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.lines));
  if constexpr (fast)
    state.counters["fast_path_share"] = fast_path_share(s);
}

void BM_timing_points_fast(benchmark::State &state) { parse_section<true>(state); }
void BM_timing_points_plain(benchmark::State &state) { parse_section<false>(state); }

BENCHMARK(BM_timing_points_fast);
BENCHMARK(BM_timing_points_plain);

} // namespace

BENCHMARK_MAIN();
