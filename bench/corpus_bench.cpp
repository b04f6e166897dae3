// Throughput of parse_beatmap over a generated corpus, against two yardsticks measured in the
// same run: a floor that only counts line feeds with memchr over the same buffers, and a DOM
// parse of the same records written as JSON. Both builds of the engine are measured, the one
// with its vector fast paths (vesk::fast) and the one with plain readers only (vesk::plain).
//
// Environment: VESK_CORPUS_MB (default 50) and VESK_CORPUS_SEED (default 1) choose the corpus.
// The derived columns (ns_per_line, x_floor, ns_per_record) and the closing summary come from
// the reporter below; they use CPU time, which a busy machine disturbs least.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "corpus_generator.h"
#include "vesk/engine.h"

namespace vesk::fast {
void parse_beatmap(const char *data, std::uint64_t len, BeatmapRecord *record, std::uint64_t mask);
}
namespace vesk::plain {
void parse_beatmap(const char *data, std::uint64_t len, BeatmapRecord *record, std::uint64_t mask);
}

namespace {

using ParseFunction = void (*)(const char *, std::uint64_t, BeatmapRecord *, std::uint64_t);

// Host arrays large enough for any file of the corpus, shared by all parses (one at a time).
class Host {
public:
  void reserve_for(std::string_view text) {
    std::uint64_t lines = 1, bars = 1;
    for (char c : text) {
      lines += c == '\n' || c == '\r';
      bars += c == '|';
    }
    lines_ = std::max(lines_, lines);
    bars_ = std::max(bars_, bars + lines);
  }
  void allocate() {
    breaks_.resize(lines_);
    colours_.resize(lines_);
    timing_points_.resize(lines_);
    hit_objects_.resize(lines_);
    sliders_.resize(lines_);
    segments_.resize(bars_);
    points_.resize(bars_);
    presets_.resize(64);
    std::memset(&preset_, 0, sizeof preset_);
    preset_.format_version = 14;
    preset_.stack_leniency = 0.7;
    preset_.circle_size = 5;
    preset_.overall_difficulty = 5;
    preset_.slider_multiplier = 1.4;
    preset_.slider_tick_rate = 1;
    preset_.breaks = {breaks_.data(), breaks_.size()};
    preset_.combo_colours = {colours_.data(), colours_.size()};
    preset_.timing_points = {timing_points_.data(), timing_points_.size()};
    preset_.hit_objects = {hit_objects_.data(), hit_objects_.size()};
    preset_.sliders = {sliders_.data(), sliders_.size()};
    preset_.slider_segments = {segments_.data(), segments_.size()};
    preset_.slider_points = {points_.data(), points_.size()};
    preset_.velocity_presets = {presets_.data(), presets_.size()};
  }
  // A fresh record for the next parse: the host's defaults and capacities.
  BeatmapRecord &fresh_record() {
    record_ = preset_;
    return record_;
  }

private:
  std::uint64_t lines_ = 0, bars_ = 0;
  std::vector<BreakPeriod> breaks_;
  std::vector<std::uint32_t> colours_;
  std::vector<TimingPoint> timing_points_;
  std::vector<HitObject> hit_objects_;
  std::vector<SliderRecord> sliders_;
  std::vector<PathSegment> segments_;
  std::vector<PathPoint> points_;
  std::vector<double> presets_;
  BeatmapRecord preset_{};
  BeatmapRecord record_{};
};

struct Corpus {
  std::vector<std::string> files;
  std::vector<simdjson::padded_string> documents;
  std::uint64_t bytes = 0, lines = 0, records = 0, json_bytes = 0;
  Host host;
};

std::uint64_t env_or(const char *name, std::uint64_t fallback) {
  const char *value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : fallback;
}

Corpus &corpus() {
  static Corpus corpus = [] {
    Corpus c;
    auto maps = vesk::corpus::generate_corpus(env_or("VESK_CORPUS_SEED", 1),
                                              env_or("VESK_CORPUS_MB", 50) * 1000000, true);
    for (auto &map : maps) {
      c.bytes += map.text.size();
      c.lines += map.line_count;
      c.records += map.record_count;
      c.json_bytes += map.json.size();
      c.host.reserve_for(map.text);
      c.documents.emplace_back(map.json);
      c.files.push_back(std::move(map.text));
    }
    c.host.allocate();
    return c;
  }();
  return corpus;
}

// What each benchmark covers, for the derived columns.
struct Workload {
  std::uint64_t lines = 0;   // line feeds
  std::uint64_t records = 0; // settings and elements (0: no per-record column)
};
std::map<std::string, Workload> workloads;

void count_line_feeds(benchmark::State &state) {
  Corpus &c = corpus();
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const std::string &file : c.files) {
      const char *p = file.data(), *end = p + file.size();
      while ((p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))))) {
        ++total;
        ++p;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * c.bytes));
}

void parse_corpus(benchmark::State &state, ParseFunction parse, std::uint64_t mask) {
  Corpus &c = corpus();
  for (auto _ : state) {
    for (const std::string &file : c.files) {
      BeatmapRecord &record = c.host.fresh_record();
      parse(file.data(), file.size(), &record, mask);
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * c.bytes));
  // Share of hit-object lines that the vector fast path read, over all files (untimed).
  std::uint64_t fast = 0, all = 0;
  for (const std::string &file : c.files) {
    BeatmapRecord &record = c.host.fresh_record();
    parse(file.data(), file.size(), &record, mask);
    fast += std::uint64_t(record.fast_path_hit_object_count);
    all += std::uint64_t(record.fast_path_hit_object_count) +
           std::uint64_t(record.slow_path_hit_object_count);
  }
  state.counters["fast_path_share"] = all ? double(fast) / double(all) : 0.0;
}

void parse_json(benchmark::State &state) {
  Corpus &c = corpus();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    for (const simdjson::padded_string &document : c.documents) {
      auto result = parser.parse(document);
      if (result.error()) {
        state.SkipWithError("simdjson rejected a generated document");
        return;
      }
      benchmark::DoNotOptimize(result.value_unsafe());
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * c.json_bytes));
}

// Adversarial inputs: one file per size; cost must grow linearly with the size.
using MakeInput = std::string (*)(std::size_t);
struct Adversary {
  const char *name;
  MakeInput make;
  std::vector<std::int64_t> sizes;
};
const Adversary adversaries[] = {
    {"long_line",
     [](std::size_t n) { return vesk::corpus::make_long_line_map(n); },
     {1 << 20, 3 << 20, 10 << 20}},
    {"empty_lines",
     [](std::size_t n) { return vesk::corpus::make_empty_lines_map(n); },
     {100000, 300000, 1000000}},
    {"bracket_lines",
     [](std::size_t n) { return vesk::corpus::make_bracket_lines_map(n, false); },
     {100000, 300000, 1000000}},
    {"bracket_lines_unknown_section",
     [](std::size_t n) { return vesk::corpus::make_bracket_lines_map(n, true); },
     {100000, 300000, 1000000}},
    {"long_slider",
     [](std::size_t n) { return vesk::corpus::make_long_slider_map(n); },
     {10000, 30000, 100000}},
};

void parse_adversary(benchmark::State &state, const Adversary *adversary, ParseFunction parse) {
  std::string text = adversary->make(std::size_t(state.range(0)));
  Host host;
  host.reserve_for(text);
  host.allocate();
  for (auto _ : state) {
    BeatmapRecord &record = host.fresh_record();
    parse(text.data(), text.size(), &record, VESK_SECTION_ALL);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

struct SectionBit {
  const char *name;
  std::uint64_t mask;
};
constexpr SectionBit sections[] = {
    {"General", VESK_SECTION_GENERAL},   {"Editor", VESK_SECTION_EDITOR},
    {"Metadata", VESK_SECTION_METADATA}, {"Difficulty", VESK_SECTION_DIFFICULTY},
    {"Events", VESK_SECTION_EVENTS},     {"TimingPoints", VESK_SECTION_TIMING_POINTS},
    {"Colours", VESK_SECTION_COLOURS},   {"HitObjects", VESK_SECTION_HIT_OBJECTS},
};

// Adds ns_per_line, x_floor (time over the line-feed floor's) and ns_per_record, and keeps the
// figures for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns_per_iteration;

  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> annotated = runs;
    for (Run &run : annotated) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration)
        continue;
      std::string name = run.benchmark_name();
      double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      ns_per_iteration[name] = ns;
      auto workload = workloads.find(name);
      if (workload == workloads.end())
        continue;
      run.counters["ns_per_line"] = ns / double(workload->second.lines);
      auto floor = ns_per_iteration.find("floor/count_line_feeds");
      if (floor != ns_per_iteration.end())
        run.counters["x_floor"] = ns / floor->second;
      if (workload->second.records)
        run.counters["ns_per_record"] = ns / double(workload->second.records);
    }
    ConsoleReporter::ReportRuns(annotated);
  }

  void summary() const {
    const Corpus &c = corpus();
    std::printf("\nCorpus: %zu files, %.1f MB, %llu lines, %llu records (JSON %.1f MB)\n",
                c.files.size(), double(c.bytes) / 1e6, (unsigned long long)c.lines,
                (unsigned long long)c.records, double(c.json_bytes) / 1e6);
    auto get = [&](const char *name) {
      auto it = ns_per_iteration.find(name);
      return it == ns_per_iteration.end() ? 0.0 : it->second;
    };
    double floor = get("floor/count_line_feeds"), fast_all = get("parse/fast/all"),
           plain_all = get("parse/plain/all"), json = get("simdjson_dom/records"),
           fast_hits = get("parse/fast/HitObjects"), plain_hits = get("parse/plain/HitObjects");
    if (floor <= 0 || fast_all <= 0)
      return;
    auto mbps = [&](double ns) { return double(c.bytes) / ns * 1e3; };
    std::printf("%-34s %9.0f MB/s\n", "line-feed floor (memchr)", mbps(floor));
    std::printf("%-34s %9.0f MB/s  %6.2f ns/line\n", "parse, fast paths", mbps(fast_all),
                fast_all / double(c.lines));
    if (plain_all > 0)
      std::printf("%-34s %9.0f MB/s  %6.2f ns/line\n", "parse, plain readers", mbps(plain_all),
                  plain_all / double(c.lines));
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    double x_floor = fast_all / floor;
    std::printf("\nTargets:\n  full parse / line-feed floor  %6.2fx  (at most 3x)     %s\n",
                x_floor, verdict(x_floor <= 3));
    if (json > 0) {
      double per_record = json / fast_all; // same record count on both sides
      std::printf("  per record vs DOM JSON parse  %6.2fx faster (at least 3x) %s"
                  "  (%.1f vs %.1f ns/record)\n",
                  per_record, verdict(per_record >= 3), fast_all / double(c.records),
                  json / double(c.records));
    }
    if (fast_hits > 0 && plain_hits > 0) {
      double speedup = plain_hits / fast_hits;
      std::printf("  fast vs plain, [HitObjects]   %6.2fx          (at least 2.5x) %s\n", speedup,
                  verdict(speedup >= 2.5));
    }
  }
};

void register_benchmarks() {
  Corpus &c = corpus();
  Workload whole{c.lines, c.records}, lines_only{c.lines, 0};
  benchmark::RegisterBenchmark("floor/count_line_feeds", count_line_feeds)
      ->Unit(benchmark::kMillisecond);
  workloads["floor/count_line_feeds"] = lines_only;
  struct Variant {
    const char *name;
    ParseFunction parse;
  };
  for (Variant variant : {Variant{"fast", &vesk::fast::parse_beatmap},
                          Variant{"plain", &vesk::plain::parse_beatmap}}) {
    std::string all = std::string("parse/") + variant.name + "/all";
    benchmark::RegisterBenchmark(all.c_str(), parse_corpus, variant.parse, VESK_SECTION_ALL)
        ->Unit(benchmark::kMillisecond);
    workloads[all] = whole;
    for (const SectionBit &section : sections) {
      std::string name = std::string("parse/") + variant.name + "/" + section.name;
      benchmark::RegisterBenchmark(name.c_str(), parse_corpus, variant.parse, section.mask)
          ->Unit(benchmark::kMillisecond);
      workloads[name] = lines_only;
    }
  }
  benchmark::RegisterBenchmark("simdjson_dom/records", parse_json)->Unit(benchmark::kMillisecond);
  workloads["simdjson_dom/records"] = whole;
  for (const Adversary &adversary : adversaries) {
    for (Variant variant : {Variant{"fast", &vesk::fast::parse_beatmap},
                            Variant{"plain", &vesk::plain::parse_beatmap}}) {
      std::string name = std::string("adversarial/") + adversary.name + "/" + variant.name;
      auto *b =
          benchmark::RegisterBenchmark(name.c_str(), parse_adversary, &adversary, variant.parse);
      for (std::int64_t size : adversary.sizes)
        b->Arg(size);
      b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  // Pin the AVX2 kernel, the same vector width as the engine.
  simdjson::get_active_implementation() = simdjson::get_available_implementations()["haswell"];
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  register_benchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.summary();
  benchmark::Shutdown();
  return 0;
}
