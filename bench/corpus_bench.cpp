// Throughput of parse_beatmap over a generated corpus, against two yardsticks measured in the
// same run: a floor that only counts line feeds with memchr over the same buffers, and a DOM
// parse of the same records written as JSON. Every implementation of the engine that the
// processor runs is measured: parse/avx2/... (vector fast paths) and parse/generic/... (plain
// readers only, any processor).
//
// Environment: VESK_CORPUS_MB (default 50) and VESK_CORPUS_SEED (default 1) choose the corpus.
// The derived columns (ns_per_line, x_floor: time per line over the floor's, ns_per_record) and
// the closing summary come from the reporter below; they use CPU time, which a busy machine
// disturbs least.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "corpus_generator.h"
#include "host_arrays.h"
#include "implementation.h"
#include "vesk/engine.h"

namespace {

using ParseFunction = void (*)(const char *, std::uint64_t, BeatmapRecord *, std::uint64_t);

// The implementations come fastest first.
const vesk::Implementation &fastest_implementation() {
  // Requires a non-empty list, since the first pointer is dereferenced. Its name prefixes the rows
  // that summary() looks up, so registration and summary must agree on this choice.
  return *vesk::available_implementations().front();
}

// A set of corpus files and what they hold.
struct Selection {
  // Indices into Corpus::files and Corpus::documents, which share one order.
  std::vector<std::size_t> files;
  // Totals that add_to() sums over the chosen files. json_bytes is the size of their JSON form and
  // gives the byte rate of the simdjson rows. lines and records feed the per-line and per-record
  // columns.
  std::uint64_t bytes = 0, lines = 0, records = 0, json_bytes = 0;
};

// Built once by corpus(). files[i] (the text) and documents[i] (its JSON in simdjson's padded
// buffer) describe the same generated map, which is what lets one Selection index both.
struct Corpus {
  std::vector<std::string> files;
  std::vector<simdjson::padded_string> documents;
  Selection all;
  // Storyboard lines are events that no host array receives and the JSON documents leave out;
  // the per-record comparison is made on the files without them.
  Selection without_storyboards;
  // Host arrays large enough for any file of the corpus, shared by all parses (one at a time).
  vesk::bench::HostArrays host;
};

// A set variable is read as a base-10 number by strtoull, so text without leading digits gives 0
// rather than the fallback. Only an unset variable gives the fallback.
std::uint64_t env_or(const char *name, std::uint64_t fallback) {
  const char *value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : fallback;
}

void add_to(Selection &selection, std::size_t index, const vesk::corpus::GeneratedMap &map) {
  selection.files.push_back(index);
  selection.bytes += map.text.size();
  selection.lines += map.line_count;
  selection.records += map.record_count;
  selection.json_bytes += map.json.size();
}

// A function-local static, so the corpus is generated and the host arrays allocated on the first
// call only. register_benchmarks() makes that call before any timing starts, and every benchmark
// after it reads the same maps. VESK_CORPUS_MB counts decimal megabytes: the default 50 asks for
// 50,000,000 text bytes, and the generator stops after the map that reaches that total.
Corpus &corpus() {
  static Corpus corpus = [] {
    Corpus c;
    auto maps = vesk::corpus::generate_corpus(env_or("VESK_CORPUS_SEED", 1),
                                              env_or("VESK_CORPUS_MB", 50) * 1000000, true);
    for (auto &map : maps) {
      std::size_t index = c.files.size();
      // The totals and reserve_for() read map.text, so they come before the move below.
      add_to(c.all, index, map);
      if (map.kind != vesk::corpus::MapKind::storyboard)
        add_to(c.without_storyboards, index, map);
      // Every file is seen by reserve_for() before the single allocate() after the loop, so the
      // shared arrays fit any file of the corpus.
      c.host.reserve_for(map.text);
      // The padded_string copies the JSON into its own padded buffer.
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
// Keyed by the registered benchmark name, which is what the reporter's run.benchmark_name() gives
// for corpus rows. Adversarial runs carry a '/size' suffix, are never entered here, and so get no
// derived columns.
std::map<std::string, Workload> workloads;
// Sets the row order of markdown_tables().
std::vector<std::string> corpus_rows;    // corpus benchmarks in registration order
// Each entry is the registered name plus '/' and the size argument, the name the library gives
// that run.
std::vector<std::string> adversary_rows; // adversarial runs, likewise

// The floor: a pass that touches every byte of every file and looks for line feeds only.
// DoNotOptimize on the count keeps the scan from being removed. The byte rate covers the whole
// corpus, the same total the parse/.../all rows report.
void count_line_feeds(benchmark::State &state) {
  Corpus &c = corpus();
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const std::string &file : c.files) {
      const char *p = file.data(), *end = p + file.size();
      // When p reaches end the length is 0 and memchr returns null, ending the scan of that file.
      while ((p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))))) {
        ++total;
        ++p;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * c.all.bytes));
}

// Times parse over the selected files with the given section mask, one fresh record per file from
// the shared host arrays. The counters are set after the timed loop. The byte rate counts only the
// selected files. A second, untimed pass repeats each parse to sum fast and slow hit-object
// counts. Example: 900 fast and 100 slow lines give fast_path_share 0.9, and a selection with no
// hit objects gives 0 instead of dividing by zero.
void parse_corpus(benchmark::State &state, ParseFunction parse, std::uint64_t mask,
                  const Selection *selection) {
  Corpus &c = corpus();
  for (auto _ : state) {
    for (std::size_t index : selection->files) {
      const std::string &file = c.files[index];
      BeatmapRecord &record = c.host.fresh_record();
      parse(file.data(), file.size(), &record, mask);
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * selection->bytes));
  // Share of hit-object lines that the fast path read, over all files (untimed).
  std::uint64_t fast = 0, all = 0;
  for (std::size_t index : selection->files) {
    const std::string &file = c.files[index];
    BeatmapRecord &record = c.host.fresh_record();
    parse(file.data(), file.size(), &record, mask);
    fast += std::uint64_t(record.fast_path_hit_object_count);
    all += std::uint64_t(record.fast_path_hit_object_count) +
           std::uint64_t(record.slow_path_hit_object_count);
  }
  state.counters["fast_path_share"] = all ? double(fast) / double(all) : 0.0;
}

// One DOM parser serves every document and iteration, so its buffers are reused. The first
// rejected document marks the benchmark as failed and leaves the function, so no byte rate is set.
// Otherwise the rate counts JSON bytes, not text bytes.
void parse_json(benchmark::State &state, const Selection *selection) {
  Corpus &c = corpus();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    for (std::size_t index : selection->files) {
      auto result = parser.parse(c.documents[index]);
      if (result.error()) {
        state.SkipWithError("simdjson rejected a generated document");
        return;
      }
      // value_unsafe() is reached only after the error check above.
      benchmark::DoNotOptimize(result.value_unsafe());
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * selection->json_bytes));
}

// Adversarial inputs: one file per size; cost must grow linearly with the size.
using MakeInput = std::string (*)(std::size_t);
// sizes become the benchmark argument. Their unit is whatever make() takes: bytes of one line for
// long_line, lines for the empty and bracket inputs, and path points for long_slider.
struct Adversary {
  const char *name;
  MakeInput make;
  std::vector<std::int64_t> sizes;
};
// Capture-free lambdas convert to the MakeInput function pointer.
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

// The input and its own host arrays are built once per run, outside the timed loop. Every
// iteration parses the same text with all sections enabled. SetComplexityN hands the size to the
// library, which, with Complexity(oN) set at registration, fits time against it across the three
// sizes.
void parse_adversary(benchmark::State &state, const Adversary *adversary, ParseFunction parse) {
  std::string text = adversary->make(std::size_t(state.range(0)));
  vesk::bench::HostArrays host;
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
// Each entry yields one row per implementation with only that section's bit set in the mask.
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
  // OO_Defaults is the coloured tabular layout. Without a terminal the same tabular layout is used
  // without colour codes.
  explicit RatioReporter(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}
  // Fastest repetition per benchmark name, in nanoseconds of CPU time per iteration.
  std::map<std::string, double> ns_per_iteration;
  // Highest byte rate seen per name. operator[] inserts 0 first, so any positive rate replaces it.
  std::map<std::string, double> bytes_per_second;

  // The runs arrive const, so counters are added to a copy, which is then passed to the console
  // reporter. Aggregate rows (mean, median and the like) and failed runs are skipped and keep no
  // figures. Benchmarks run in registration order, so the floor's time is already kept when later
  // rows need it for x_floor.
  void ReportRuns(const std::vector<Run> &runs) override {
    std::vector<Run> annotated = runs;
    for (Run &run : annotated) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration)
        continue;
      std::string name = run.benchmark_name();
      // CPU time per iteration is in the run's unit. Dividing by the unit's count per second gives
      // seconds, then scaling gives nanoseconds: 12.5 in milliseconds gives 12.5 / 1e3 * 1e9 =
      // 12,500,000 ns.
      double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      // With --benchmark_repetitions the summary keeps the fastest repetition: interference
      // from other work only ever adds time.
      auto kept = ns_per_iteration.find(name);
      if (kept == ns_per_iteration.end() || ns < kept->second)
        ns_per_iteration[name] = ns;
      auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end() && rate->second.value > bytes_per_second[name])
        bytes_per_second[name] = rate->second.value;
      auto workload = workloads.find(name);
      if (workload == workloads.end())
        continue;
      // Example: 9 ms over 1,000,000 line feeds is 9 ns per line.
      run.counters["ns_per_line"] = ns / double(workload->second.lines);
      // Per line, so that a subset of the files compares with the floor of the whole corpus.
      auto floor = ns_per_iteration.find("floor/count_line_feeds");
      // Example: a floor of 5 ms over 1,000,000 corpus lines is 5 ns/line. A no-storyboard row of
      // 6 ms over its 600,000 lines is 10 ns/line, so its x_floor is 2.0.
      if (floor != ns_per_iteration.end())
        run.counters["x_floor"] =
            (ns / double(workload->second.lines)) / (floor->second / double(corpus().all.lines));
      // Section and floor rows register records as 0 and so get no such column.
      if (workload->second.records)
        run.counters["ns_per_record"] = ns / double(workload->second.records);
    }
    ConsoleReporter::ReportRuns(annotated);
  }

  // Prints the corpus sizes, then the headline rates and targets from the kept figures. get()
  // gives 0 for a name that never ran. A missing floor or full-parse row therefore ends the
  // summary after the sizes, and each comparison below prints only when both of its rows ran.
  void summary() const {
    const Corpus &c = corpus();
    auto describe = [](const char *what, const Selection &s) {
      std::printf("%s: %zu files, %.1f MB, %llu lines, %llu records (JSON %.1f MB)\n", what,
                  s.files.size(), double(s.bytes) / 1e6, (unsigned long long)s.lines,
                  (unsigned long long)s.records, double(s.json_bytes) / 1e6);
    };
    std::printf("\n");
    describe("Corpus", c.all);
    describe("Without storyboard maps", c.without_storyboards);
    auto get = [&](const char *name) {
      auto it = ns_per_iteration.find(name);
      return it == ns_per_iteration.end() ? 0.0 : it->second;
    };
    const std::string fastest = std::string("parse/") + fastest_implementation().name;
    double floor = get("floor/count_line_feeds"), fast_all = get((fastest + "/all").c_str()),
           plain_all = get("parse/generic/all"), fast_hits = get((fastest + "/HitObjects").c_str()),
           plain_hits = get("parse/generic/HitObjects");
    if (floor <= 0 || fast_all <= 0)
      return;
    // Bytes per nanosecond are gigabytes per second, so times 1e3 gives MB/s: 50,000,000 bytes in
    // 25,000,000 ns is 2 bytes/ns, or 2000 MB/s.
    auto mbps = [&](double ns) { return double(c.all.bytes) / ns * 1e3; };
    std::printf("%-34s %9.0f MB/s  %6.2f ns/line\n", "line-feed floor (memchr)", mbps(floor),
                floor / double(c.all.lines));
    std::printf("%-34s %9.0f MB/s  %6.2f ns/line\n", (fastest + " engine").c_str(), mbps(fast_all),
                fast_all / double(c.all.lines));
    // When generic is itself the fastest implementation, both names are the same row, the times
    // are equal, and the comparison is skipped.
    if (plain_all > 0 && plain_all != fast_all) {
      std::printf("%-34s %9.0f MB/s  %6.2f ns/line\n", "parse/generic engine", mbps(plain_all),
                  plain_all / double(c.all.lines));
      // Example: 10 ms for the fastest and 25 ms for generic prints 0.40.
      std::printf("%-34s %9.2f of the %s engine's speed\n", "generic engine, full parse",
                  fast_all / plain_all, fastest_implementation().name);
    }
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    // Both times cover the whole corpus, so the ratio of times is the ratio per line.
    double x_floor = fast_all / floor;
    std::printf(
        "\nTargets:\n  full parse / line-feed floor     %6.2fx          (at most 2x)   %s\n",
        x_floor, verdict(x_floor <= 2));
    // Both sides read the same records, so the ratio of times is the ratio per record.
    struct Pair {
      const char *what;
      std::string vesk;
      const char *json;
      const Selection *selection;
    };
    for (Pair pair :
         {Pair{"per record vs DOM JSON parse", fastest + "/no_storyboard_maps",
               "simdjson_dom/no_storyboard_maps", &c.without_storyboards},
          Pair{"  (whole corpus, storyboards in)", fastest + "/all", "simdjson_dom/all", &c.all}}) {
      double ours = get(pair.vesk.c_str()), theirs = get(pair.json);
      if (ours <= 0 || theirs <= 0)
        continue;
      double records = double(pair.selection->records);
      std::printf("  %-31s %6.2fx faster   (at least 3x)  %s  (%.1f vs %.1f ns/record)\n",
                  pair.what, theirs / ours, verdict(theirs / ours >= 3), ours / records,
                  theirs / records);
    }
    // Printed only when two distinct implementations each ran the HitObjects-only row.
    if (fast_hits > 0 && plain_hits > 0 && plain_hits != fast_hits) {
      double speedup = plain_hits / fast_hits;
      std::printf("  avx2 vs generic, [HitObjects]    %6.2fx          (at least 2.5x) %s\n",
                  speedup, verdict(speedup >= 2.5));
    }
    markdown_tables(floor);
  }

  // The same figures as tables for the README (fastest repetition of each benchmark).
  void markdown_tables(double floor) const {
    // Rows follow registration order and need both a kept time and a byte rate. MB/s comes from
    // the library's byte counter, so the simdjson rows show JSON bytes per second, while their
    // ns/line still divides by the text's line count.
    std::printf(
        "\n| Benchmark | MB/s | ns/line | x floor | ns/record |\n|---|---:|---:|---:|---:|\n");
    for (const std::string &name : corpus_rows) {
      auto ns = ns_per_iteration.find(name);
      auto rate = bytes_per_second.find(name);
      if (ns == ns_per_iteration.end() || rate == bytes_per_second.end())
        continue;
      // at() finds every one of these names, because each corpus row gets a workload entry when it
      // is registered.
      const Workload &w = workloads.at(name);
      double per_line = ns->second / double(w.lines);
      std::printf("| `%s` | %.0f | %.2f | %.2f | ", name.c_str(), rate->second / 1e6, per_line,
                  per_line / (floor / double(corpus().all.lines)));
      if (w.records)
        std::printf("%.1f |\n", ns->second / double(w.records));
      else
        std::printf("|\n");
    }
    std::printf("\n| Input | MB/s |\n|---|---:|\n");
    // Skipping 12 characters drops the 'adversarial/' prefix from each name.
    for (const std::string &name : adversary_rows)
      if (auto rate = bytes_per_second.find(name); rate != bytes_per_second.end())
        std::printf("| `%s` | %.0f |\n", name.c_str() + 12, rate->second / 1e6);
  }
};

// Registers the floor first, then for each implementation a whole-corpus row and one row per
// section. Next come the fastest engine on maps without storyboards, the two simdjson rows, and
// the adversarial sets. Each corpus row records its workload and joins corpus_rows under exactly
// the name the reporter will look up.
void register_benchmarks() {
  Corpus &c = corpus();
  Workload whole{c.all.lines, c.all.records}, lines_only{c.all.lines, 0},
      no_storyboards{c.without_storyboards.lines, c.without_storyboards.records};
  benchmark::RegisterBenchmark("floor/count_line_feeds", count_line_feeds)
      ->Unit(benchmark::kMillisecond);
  workloads["floor/count_line_feeds"] = lines_only;
  corpus_rows.push_back("floor/count_line_feeds");
  for (const vesk::Implementation *variant : vesk::available_implementations()) {
    std::string all = std::string("parse/") + variant->name + "/all";
    // The extra arguments are stored and handed to parse_corpus on each run. &c.all points into
    // the static corpus, which lives for the whole program.
    benchmark::RegisterBenchmark(all.c_str(), parse_corpus, variant->parse_beatmap,
                                 VESK_SECTION_ALL, &c.all)
        ->Unit(benchmark::kMillisecond);
    workloads[all] = whole;
    corpus_rows.push_back(all);
    for (const SectionBit &section : sections) {
      std::string name = std::string("parse/") + variant->name + "/" + section.name;
      benchmark::RegisterBenchmark(name.c_str(), parse_corpus, variant->parse_beatmap, section.mask,
                                   &c.all)
          ->Unit(benchmark::kMillisecond);
      // A single section's records are not counted, so section rows get lines but no records.
      workloads[name] = lines_only;
      corpus_rows.push_back(name);
    }
  }
  // Only the fastest implementation gets a no-storyboard row, the one summary() compares with
  // simdjson per record.
  std::string no_storyboard_maps =
      std::string("parse/") + fastest_implementation().name + "/no_storyboard_maps";
  benchmark::RegisterBenchmark(no_storyboard_maps.c_str(), parse_corpus,
                               fastest_implementation().parse_beatmap, VESK_SECTION_ALL,
                               &c.without_storyboards)
      ->Unit(benchmark::kMillisecond);
  workloads[no_storyboard_maps] = no_storyboards;
  corpus_rows.push_back(no_storyboard_maps);
  benchmark::RegisterBenchmark("simdjson_dom/all", parse_json, &c.all)
      ->Unit(benchmark::kMillisecond);
  workloads["simdjson_dom/all"] = whole;
  corpus_rows.push_back("simdjson_dom/all");
  benchmark::RegisterBenchmark("simdjson_dom/no_storyboard_maps", parse_json,
                               &c.without_storyboards)
      ->Unit(benchmark::kMillisecond);
  workloads["simdjson_dom/no_storyboard_maps"] = no_storyboards;
  corpus_rows.push_back("simdjson_dom/no_storyboard_maps");
  for (const Adversary &adversary : adversaries) {
    for (const vesk::Implementation *variant : vesk::available_implementations()) {
      std::string name = std::string("adversarial/") + adversary.name + "/" + variant->name;
      // &adversary points into the static table, which outlives every run.
      auto *b = benchmark::RegisterBenchmark(name.c_str(), parse_adversary, &adversary,
                                             variant->parse_beatmap);
      for (std::int64_t size : adversary.sizes) {
        b->Arg(size);
        adversary_rows.push_back(name + "/" + std::to_string(size));
      }
      // oN asks the library to fit this benchmark's runs to linear growth in the size argument.
      b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
    }
  }
}

} // namespace

// Initialize removes the flags it understands, so any argument left over is reported and ends the
// program with status 1. Registration must follow Initialize. summary() runs only after every
// benchmark, reading the figures the reporter kept.
int main(int argc, char **argv) {
  // Pin the AVX2 kernel, the same vector width as the engine.
  simdjson::get_active_implementation() = simdjson::get_available_implementations()["haswell"];
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  register_benchmarks();
  RatioReporter reporter(isatty(STDOUT_FILENO) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.summary();
  benchmark::Shutdown();
  return 0;
}
