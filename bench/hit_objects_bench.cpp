// Speed of the [HitObjects] readers on a generated section of a typical modern file, for every
// implementation the processor runs: the whole section, the fast path of the leading fields on
// its own, and the vector point reader on its own (where there is one).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_arrays.h"
#include "implementation.h"
#include "run_benchmarks.h"
#include "vesk/engine.h"

namespace {

// About 45% circles (half with a hit sample), 50% sliders of 1 to 8 points, a few spinners and
// hold notes, CRLF, times rising through five and six digits.
std::string make_section(unsigned objects, std::uint32_t seed) {
  // A fixed seed makes the section identical on every run and for every implementation.
  std::mt19937 rng(seed);
  // pick returns 0 to n-1 by modulo, so coordinate(512) gives 0 to 512 inclusive.
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto coordinate = [&](unsigned limit) { return std::to_string(pick(limit + 1)); };
  const char *samples[] = {"0:0:0:0:", "1:2:0:0:", "2:0:0:0:", "0:0:0:0:"};
  const unsigned sounds[] = {0, 0, 0, 2, 4, 8, 10, 12};
  std::string text;
  unsigned time = 1200;
  for (unsigned i = 0; i < objects; ++i) {
    // Each object starts 80 to 479 after the last, so times strictly rise from 1200.
    time += 80 + pick(400);
    std::string head = coordinate(512) + ',' + coordinate(384) + ',' + std::to_string(time) + ',';
    std::string sound = std::to_string(sounds[pick(8)]);
    unsigned kind = pick(100);
    // One object in eight adds 4 to its type, so a circle's 1 becomes 5 and a slider's 2 becomes
    // 6.
    unsigned combo = pick(8) == 0 ? 4 : 0;
    // Of pick(100): 0–44 are circles (45%), 45–94 sliders (50%), 95–97 spinners, 98–99 hold notes.
    if (kind < 45) {
      text += head + std::to_string(1 + combo) + ',' + sound;
      if (pick(2) == 0)
        text += std::string(",") + samples[pick(4)];
    } else if (kind < 95) {
      // "BLPB" holds B twice, so half the sliders are B curves.
      text += head + std::to_string(2 + combo) + ',' + sound + ',' + "BLPB"[pick(4)];
      for (unsigned p = 1 + pick(8); p > 0; --p)
        text += '|' + coordinate(512) + ':' + coordinate(384);
      text += ',' + std::to_string(1 + pick(2)) + ',' + std::to_string(20 + pick(300));
      // Two sliders in three get a fractional length and the trailing edge-sound, edge-set and
      // sample fields; the rest end after the length.
      if (pick(3) != 0)
        text += ".5,2|0,0:0|0:0,0:0:0:0:";
    } else if (kind < 98) {
      text +=
          "256,192," + std::to_string(time) + ",12,0," + std::to_string(time + 2000) + ",0:0:0:0:";
      // Moves time past the spinner's 2000 span so the next object starts after it ends.
      time += 2000;
    } else {
      text +=
          "64,192," + std::to_string(time) + ",128,0," + std::to_string(time + 300) + ":0:0:0:0:";
    }
    text += "\r\n";
  }
  return text;
}

// Built once on first use and shared by every benchmark, so all implementations read the same
// 20000 lines.
const std::string &section_text() {
  static const std::string text = make_section(20000, 1);
  return text;
}

struct SectionLine {
  const char *start;
  std::size_t length;
};

// Relies on every line ending in CR LF, as make_section writes them. Each length stops at the CR,
// and the next line starts two bytes later.
std::vector<SectionLine> split_lines(const std::string &text) {
  std::vector<SectionLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t stop = text.find('\r', at);
    lines.push_back({text.data() + at, stop - at});
    at = stop + 2;
  }
  return lines;
}

// Arrays are sized and allocated before the timed loop. Each iteration starts from a fresh record,
// so counts never carry over between iterations.
void section(benchmark::State &state, const vesk::Implementation *impl) {
  const std::string &text = section_text();
  vesk::bench::HostArrays arrays;
  arrays.reserve_for(text);
  arrays.allocate();
  std::size_t lines = split_lines(text).size();
  BeatmapRecord record{};
  for (auto _ : state) {
    record = arrays.fresh_record();
    vesk::HitObjectCounts counts{};
    const char *stop = impl->read_hit_objects_section({text.data(), text.data() + text.size()},
                                                      {record, counts, 0});
    benchmark::DoNotOptimize(stop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // A rate inverted gives time per line rather than lines per second.
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Taken from the record of the last iteration: the share of lines the fast path handled.
  state.counters["fast_share"] =
      static_cast<double>(record.fast_path_hit_object_count) / static_cast<double>(lines);
  state.counters["rejected"] = record.invalid_value_count;
}

// The five leading fields of every line through the fast path alone.
void fast_path_alone(benchmark::State &state, const vesk::Implementation *impl) {
  const std::string &text = section_text();
  std::vector<SectionLine> lines = split_lines(text);
  const char *end = text.data() + text.size();
  std::size_t taken = 0;
  for (auto _ : state) {
    taken = 0;
    for (const SectionLine &line : lines) {
      vesk::FastHitObject out;
      // Passes the line's own length together with the end of the whole section text.
      bool ok = impl->try_fast_hit_object(line.start, line.length, end, out);
      benchmark::DoNotOptimize(out);
      // Counts the lines the fast path accepted, which gives fast_share below.
      taken += ok;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fast_share"] = static_cast<double>(taken) / static_cast<double>(lines.size());
}

// Every path of the section read by the point-run reader, run after run.
void point_reader(benchmark::State &state, const vesk::Implementation *impl) {
  const std::string &text = section_text();
  std::vector<SectionLine> lines = split_lines(text);
  std::vector<std::pair<const char *, const char *>> paths; // first '|', line end
  for (const SectionLine &line : lines) {
    std::string_view view(line.start, line.length);
    std::size_t bar = view.find('|');
    std::size_t letter = view.find_first_of("BLP");
    // A line counts as a path when its first '|' directly follows its first B, L or P. In
    // "…,2,10,B|39:0…" that holds, while circles, spinners and hold notes have no curve letter.
    if (bar != std::string_view::npos && letter != std::string_view::npos && bar == letter + 1)
      paths.emplace_back(line.start + bar, line.start + line.length);
  }
  const char *end = text.data() + text.size();
  // One output point per text byte leaves room for any run.
  std::vector<PathPoint> out(text.size());
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (auto [bar, line_end] : paths) {
      // Reads runs while the next character is '|'. A run of zero points ends the path, so a path
      // the reader cannot go on with stops instead of looping.
      while (*bar == '|') {
        vesk::PointRun run =
            impl->read_point_run(bar, line_end, end, false, out.data(), out.size());
        if (run.count == 0)
          break;
        benchmark::DoNotOptimize(out.data());
        points += run.count;
        bar = run.next;
      }
    }
  }
  // Inverted rate again, giving time per point read over all runs.
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations() * points),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char **argv) {
  for (const vesk::Implementation *impl : vesk::available_implementations()) {
    std::string name = impl->name;
    benchmark::RegisterBenchmark(("section/" + name).c_str(), section, impl)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("fast_path_alone/" + name).c_str(), fast_path_alone, impl)
        ->Unit(benchmark::kMicrosecond);
    // Only implementations with vector readers have read_point_run to measure.
    if (impl->has_vector_readers)
      benchmark::RegisterBenchmark(("point_reader/" + name).c_str(), point_reader, impl)
          ->Unit(benchmark::kMicrosecond);
  }
  // Runs every benchmark registered above, with the command-line options.
  return vesk::bench::run_registered_benchmarks(argc, argv);
}
