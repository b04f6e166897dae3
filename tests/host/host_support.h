// What the libvesk tests share: an engine opened once, results freed on every path, and a
// scratch directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vesk/vesk.h"

namespace vesk::test {

// Deleter that closes an engine through the library, so an EnginePtr releases it on every path.
struct EngineCloser {
  void operator()(VeskEngine *engine) const { vesk_engine_close(engine); }
};
// Deleter that frees a parse result through vesk_beatmap_free.
struct BeatmapFree {
  void operator()(VeskBeatmap *beatmap) const { vesk_beatmap_free(beatmap); }
};
using EnginePtr = std::unique_ptr<VeskEngine, EngineCloser>;
using BeatmapPtr = std::unique_ptr<VeskBeatmap, BeatmapFree>;

// The best engine of this build; every test of parsing needs one.
inline const VeskEngine &best_engine() {
  // A function-local static is opened on first use only, and then shared by every test in the
  // process. A failed open is recorded as a test failure.
  static EnginePtr engine = [] {
    VeskEngine *opened = nullptr;
    VeskError error;
    if (vesk_engine_open(nullptr, &opened, &error) != VESK_OK)
      ADD_FAILURE() << error.message;
    return EnginePtr(opened);
  }();
  // Without an engine no parse can run, so the process stops rather than dereferencing null.
  if (engine == nullptr)
    std::abort();
  return *engine;
}

// Parses with every section by default. A failing status is recorded with its message, and the
// result pointer, null at the start, is wrapped so it is freed.
inline BeatmapPtr parse_text(std::string_view text, std::uint64_t mask = VESK_SECTION_ALL) {
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  EXPECT_EQ(vesk_parse_buffer(&best_engine(), text.data(), text.size(), mask, &beatmap, &error),
            VESK_OK)
      << error.message;
  return BeatmapPtr(beatmap);
}

inline BeatmapPtr parse_fixture(const std::string &name) {
  // Fixture files are looked up in the directory named by VESK_HOST_FIXTURES.
  std::string path = std::string(VESK_HOST_FIXTURES) + "/" + name;
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  EXPECT_EQ(vesk_parse_file(&best_engine(), path.c_str(), VESK_SECTION_ALL, &beatmap, &error),
            VESK_OK)
      << error.message;
  return BeatmapPtr(beatmap);
}

// Views a record array as the element type the caller names. The caller must pick the type that
// array holds.
template <typename Element> const Element *elements(const ArraySlot &slot) {
  return static_cast<const Element *>(slot.data);
}

inline std::string text_of(const TextSpan &span) {
  // A zero-length span yields an empty string without touching data, so a span with no data is
  // never read.
  return span.length == 0 ? std::string() : std::string(span.data, span.length);
}

class ScratchDirectory {
public:
  ScratchDirectory() {
    // mkdtemp replaces the XXXXXX in place and creates the directory. If it fails there is nowhere
    // to write, so the process stops.
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string &name, std::string_view content) const {
    std::string path = (path_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode writes the bytes as given, NULs included.
    std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    return path;
  }
  // Builds a path under the scratch directory without creating anything there.
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

} // namespace vesk::test
