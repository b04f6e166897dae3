// Throughput of a [TimingPoints] section as an editor writes it: a few uninherited points with
// long repeating beat lengths and many inherited ones, through every implementation the
// processor runs (the AVX2 one tries its vector reader first; the generic one reads with the
// general reader alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "implementation.h"
#include "run_benchmarks.h"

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

// Share of the section's lines that the vector reader takes (untimed; the masks are made byte by
// byte, the lines are CRLF-terminated and shorter than 64 bytes).
double fast_path_share(const vesk::Implementation &impl, const Section &s) {
  const char *pos = s.text.data(), *end = pos + s.text.size();
  std::size_t taken = 0;
  while (pos < end) {
    std::size_t length = s.text.find('\r', static_cast<std::size_t>(pos - s.text.data())) -
                         static_cast<std::size_t>(pos - s.text.data());
    std::uint64_t commas = 0, non_digits = 0;
    for (std::size_t i = 0; i < length; ++i) {
      commas |= std::uint64_t{pos[i] == ','} << i;
      non_digits |= std::uint64_t{pos[i] < '0' || pos[i] > '9'} << i;
    }
    TimingPoint point;
    taken += impl.try_fast_timing_point(pos, length, commas, non_digits, 0, end, point);
    pos += length + 2;
  }
  return static_cast<double>(taken) / static_cast<double>(s.lines);
}

void parse_section(benchmark::State &state, const vesk::Implementation *impl) {
  const Section &s = section();
  std::vector<TimingPoint> points(s.lines);
  for (auto _ : state) {
    BeatmapRecord record{};
    record.timing_points = {points.data(), points.size()};
    std::uint64_t count = 0;
    const char *begin = s.text.data(), *end = begin + s.text.size();
    impl->read_timing_points_section({begin, end}, {record, count, 0});
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(points.data());
    if (count != s.lines)
      state.SkipWithError("a line was rejected");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.lines));
  state.counters["fast_path_share"] = fast_path_share(*impl, s);
}

} // namespace

int main(int argc, char **argv) {
  for (const vesk::Implementation *impl : vesk::available_implementations())
    benchmark::RegisterBenchmark((std::string("timing_points/") + impl->name).c_str(),
                                 parse_section, impl);
  return vesk::bench::run_registered_benchmarks(argc, argv);
}
