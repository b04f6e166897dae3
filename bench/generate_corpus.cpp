// Writes a generated corpus to a directory: one .qel file per map, and with --json its records
// as a .json file beside it. The same seed always gives the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "corpus_generator.h"

namespace {

void usage() {
  std::fprintf(stderr, "usage: generate_corpus DIR [--seed N] [--megabytes N] [--json]\n"
                       "       generate_corpus DIR --kinds [--seed N] [--scale X] [--count N]\n"
                       "  The first form writes a mixed corpus of about N megabytes (default 50).\n"
                       "  The second writes N files of every kind (default 1) at the given scale;\n"
                       "  small scales make fuzzing seeds.\n");
}

// Returns false if opening or writing failed, since the stream's state is checked only after the
// write. The file is truncated if it already exists.
bool write_file(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

} // namespace

int main(int argc, char **argv) {
  // Rejects a missing directory, and also a flag given where DIR should be.
  if (argc < 2 || argv[1][0] == '-') {
    usage();
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::uint64_t seed = 1;
  double megabytes = 50, scale = 1;
  int count = 1;
  bool json = false, kinds = false;
  for (int i = 2; i < argc; ++i) {
    // Consumes the next argument by advancing the loop's index, so the value is never read again
    // as a flag. If a flag is last with no value, the program exits with status 2.
    auto value = [&](const char *name) -> const char * {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--seed"))
      seed = std::strtoull(value("--seed"), nullptr, 10);
    else if (!std::strcmp(argv[i], "--megabytes"))
      megabytes = std::strtod(value("--megabytes"), nullptr);
    else if (!std::strcmp(argv[i], "--scale"))
      scale = std::strtod(value("--scale"), nullptr);
    else if (!std::strcmp(argv[i], "--count"))
      count = std::atoi(value("--count"));
    else if (!std::strcmp(argv[i], "--json"))
      json = true;
    else if (!std::strcmp(argv[i], "--kinds"))
      kinds = true;
    else {
      usage();
      return 2;
    }
  }
  std::filesystem::create_directories(dir);
  std::uint64_t files = 0, bytes = 0;
  // Names each file "<kind>-<index>". With --kinds the index is the map's seed, so seed 1 and
  // count 2 give modern-1 and modern-2. In corpus mode it is the map's position. Only text bytes
  // are counted, not JSON.
  auto save = [&](const vesk::corpus::GeneratedMap &map, std::uint64_t index) {
    std::string name =
        std::string(vesk::corpus::map_kind_name(map.kind)) + "-" + std::to_string(index);
    if (!write_file(dir / (name + ".qel"), map.text) ||
        (json && !write_file(dir / (name + ".json"), map.json))) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      std::exit(1);
    }
    ++files;
    bytes += map.text.size();
  };
  if (kinds) {
    vesk::corpus::GenerateOptions options;
    options.scale = scale;
    options.with_json = json;
    // Each kind is generated once for every seed from seed to seed+count-1.
    for (int i = 0; i < count; ++i)
      for (auto kind : vesk::corpus::all_map_kinds)
        save(vesk::corpus::generate_map(kind, seed + std::uint64_t(i), options),
             seed + std::uint64_t(i));
  } else {
    // The target is in decimal bytes: the default 50 megabytes asks for about 50,000,000 bytes.
    auto maps = vesk::corpus::generate_corpus(seed, std::uint64_t(megabytes * 1e6), json);
    for (std::size_t i = 0; i < maps.size(); ++i)
      save(maps[i], i);
  }
  // Reports decimal megabytes of beatmap text, matching the target's unit.
  std::printf("%llu files, %.1f MB in %s\n", static_cast<unsigned long long>(files), bytes / 1e6,
              dir.c_str());
  return 0;
}
