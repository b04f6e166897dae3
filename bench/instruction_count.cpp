// Parses fixed generated inputs with one engine library, for valgrind's callgrind tool to count
// the instructions. Collection is switched on only around each parse call (run callgrind with
// --collect-atstart=no), so generating the inputs and setting up the host cost nothing; after
// each measurement the counts are dumped under a label (callgrind writes one file per dump) and
// bench/count_instructions.sh reads them back. Outside valgrind the requests do nothing, so the
// program also runs on its own (to check that the library loads and the inputs parse).
//
//   instruction_count LIBRARY corpus [SEED MEGABYTES]
//     one parse of every file of the mixed corpus; dump "corpus"; prints its size.
//   instruction_count LIBRARY lines [COUNT]
//     for every kind of line: a file holding only its section header, then the same file with
//     COUNT copies of the line; dumps "<kind>:base" and "<kind>:lines"; prints each line's size.
#include <dlfcn.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "corpus_generator.h"
#include "host_arrays.h"
#include "vesk/engine.h"

namespace {

// One kind of line, the section it is measured in and the file's format version. Lines end in
// CR LF, as in most files.
struct LineKind {
  const char *name;
  const char *section;
  const char *line;
  int version = 14;
};

constexpr LineKind line_kinds[] = {
    {"hit_objects/empty", "[HitObjects]", ""},
    {"hit_objects/blank", "[HitObjects]", "  "},
    {"hit_objects/comment", "[HitObjects]", "// a comment"},
    {"hit_objects/bracket", "[HitObjects]", "[not a header"},
    {"hit_objects/circle", "[HitObjects]", "256,192,12345,1,0,0:0:0:0:"},
    {"hit_objects/circle_bare", "[HitObjects]", "256,192,12345,1,0"},
    {"hit_objects/slider", "[HitObjects]",
     "155,0,1043,2,10,B|39:0|12:53|71:93|72:93,1,57.1520241458791,0|2,0:0|0:0,0:0:0:0:"},
    {"hit_objects/slider_fractional", "[HitObjects]",
     "202.41,264.4384,2027,2,0,L|180:269.4629,2,146,0|2|0,0:0|0:0|0:0,0:2:0:0:"},
    // Version 128 keeps fractional coordinates; its paths may change curve inside.
    {"hit_objects/v128_circle", "[HitObjects]", "182.78,166,2350,1,4,0:0:0:0:", 128},
    {"hit_objects/v128_slider", "[HitObjects]",
     "131,137.5,3979,2,0,B|215:80|314:29.42|L|421.8195:38.6488|360:16.14,1,275.3387,0|0,0:0|1:2,"
     "0:0:0:0:",
     128},
    {"hit_objects/spinner", "[HitObjects]", "256,192,5000,12,0,6000,0:0:0:0:"},
    {"hit_objects/hold", "[HitObjects]", "358,192,1332,128,0,2716:0:2:0:0:"},
    {"timing_points/empty", "[TimingPoints]", ""},
    {"timing_points/comment", "[TimingPoints]", "// a comment"},
    {"timing_points/bracket", "[TimingPoints]", "[not a header"},
    {"timing_points/uninherited", "[TimingPoints]", "618,425.775775537569,4,3,2,88,1,0"},
    {"timing_points/inherited", "[TimingPoints]", "2835,-125,4,3,1,74,0,0"},
    {"timing_points/inherited_fraction", "[TimingPoints]", "91374,-133.333333333333,4,2,1,80,0,0"},
    {"events/empty", "[Events]", ""},
    {"events/comment", "[Events]", "//Storyboard Layer 0 (Background)"},
    {"events/sprite", "[Events]", "Sprite,Background,Centre,\"sb/kite.png\",313,344"},
    {"events/command", "[Events]", " F,0,742692,743918,260"},
    {"events/break", "[Events]", "2,116558,123093"},
};

using Parse = void (*)(const char *, std::uint64_t, BeatmapRecord *, std::uint64_t);

Parse load_engine(const char *path) {
  void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "instruction_count: %s\n", dlerror());
    return nullptr;
  }
  VeskEngineEntry entry;
  void *symbol = dlsym(library, "vesk_engine_v2");
  if (symbol == nullptr) {
    std::fprintf(stderr, "instruction_count: %s: no vesk_engine_v2\n", path);
    return nullptr;
  }
  std::memcpy(&entry, &symbol, sizeof entry);
  const EngineDescriptor *engine = entry();
  if (engine->abi_version != VESK_ENGINE_ABI_VERSION) {
    std::fprintf(stderr, "instruction_count: %s: another ABI\n", path);
    return nullptr;
  }
  return engine->parse_beatmap;
}

// Only the parse call itself is counted.
void parse_counted(Parse parse, vesk::bench::HostArrays &host, const std::string &text) {
  BeatmapRecord &record = host.fresh_record();
  CALLGRIND_TOGGLE_COLLECT;
  parse(text.data(), text.size(), &record, VESK_SECTION_ALL);
  CALLGRIND_TOGGLE_COLLECT;
}

int count_corpus(Parse parse, std::uint64_t seed, std::uint64_t megabytes) {
  std::vector<vesk::corpus::GeneratedMap> maps =
      vesk::corpus::generate_corpus(seed, megabytes * 1000000, false);
  vesk::bench::HostArrays host;
  std::uint64_t bytes = 0, lines = 0;
  for (const auto &map : maps) {
    std::printf("%s-%llu %zu\n", vesk::corpus::map_kind_name(map.kind),
                static_cast<unsigned long long>(map.seed), map.text.size());
    host.reserve_for(map.text);
    bytes += map.text.size();
    lines += map.line_count;
  }
  host.allocate();
  for (const auto &map : maps)
    parse_counted(parse, host, map.text);
  CALLGRIND_DUMP_STATS_AT("corpus");
  std::printf("corpus files %zu bytes %llu lines %llu\n", maps.size(),
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(lines));
  return 0;
}

std::string file_of(const LineKind &kind, std::uint64_t count) {
  std::string text = "qel file format v" + std::to_string(kind.version) + "\r\n\r\n";
  text += kind.section;
  text += "\r\n";
  for (std::uint64_t i = 0; i < count; ++i) {
    text += kind.line;
    text += "\r\n";
  }
  return text;
}

int count_lines(Parse parse, std::uint64_t count) {
  vesk::bench::HostArrays host;
  for (const LineKind &kind : line_kinds)
    host.reserve_for(file_of(kind, count));
  host.allocate();
  // callgrind reads a label only when it writes the dump: the strings outlive the loop.
  std::vector<std::string> labels;
  for (const LineKind &kind : line_kinds) {
    labels.push_back(std::string(kind.name) + ":base");
    labels.push_back(std::string(kind.name) + ":lines");
  }
  const std::string *label = labels.data();
  for (const LineKind &kind : line_kinds) {
    parse_counted(parse, host, file_of(kind, 0));
    CALLGRIND_DUMP_STATS_AT((label++)->c_str());
    parse_counted(parse, host, file_of(kind, count));
    CALLGRIND_DUMP_STATS_AT((label++)->c_str());
    std::printf("%s count %llu bytes %zu\n", kind.name, static_cast<unsigned long long>(count),
                std::strlen(kind.line) + 2);
  }
  return 0;
}

std::uint64_t number_or(int argc, char **argv, int index, std::uint64_t fallback) {
  return index < argc ? std::strtoull(argv[index], nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3 || (std::strcmp(argv[2], "corpus") != 0 && std::strcmp(argv[2], "lines") != 0)) {
    std::fprintf(stderr, "usage: instruction_count LIBRARY corpus [SEED MEGABYTES]\n"
                         "       instruction_count LIBRARY lines [COUNT]\n");
    return 2;
  }
  Parse parse = load_engine(argv[1]);
  if (parse == nullptr)
    return 1;
  if (std::strcmp(argv[2], "corpus") == 0)
    return count_corpus(parse, number_or(argc, argv, 3, 1), number_or(argc, argv, 4, 4));
  return count_lines(parse, number_or(argc, argv, 3, 1000));
}
