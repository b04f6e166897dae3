// Synthetic beatmap files for benchmarks, fuzz seeds and whole-file tests. Every file is a pure
// function of its kind and seed, so a corpus is reproduced by its seed instead of being stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::corpus {

enum class MapKind {
  modern,        // 1 to 3 thousand objects, half sliders, CRLF, version 14
  storyboard,    // a modern map whose [Events] holds a large storyboard
  marathon,      // 10 to 30 thousand objects
  key_mode,      // mode 3: circles and hold notes in columns
  old_version,   // versions 3 to 11, LF, integer coordinates, short records
  curve_changes, // version 128: fractional coordinates, curve changes and degrees in paths
  messy,         // byte-order mark, mixed line ends, comments, junk lines, odd spacing
};

inline constexpr MapKind all_map_kinds[] = {
    MapKind::modern,      MapKind::storyboard,    MapKind::marathon, MapKind::key_mode,
    MapKind::old_version, MapKind::curve_changes, MapKind::messy,
};

const char *map_kind_name(MapKind kind);

struct GenerateOptions {
  // Multiplies every element count (hit objects, timing points, storyboard lines); tests use
  // small scales to keep files short.
  double scale = 1.0;
  // Also render the file's records as one JSON document.
  bool with_json = false;
};

struct GeneratedMap {
  MapKind kind = MapKind::modern;
  std::uint64_t seed = 0;
  std::string text; // the beatmap file
  std::string json; // its records (settings, breaks, timing points, colours, hit objects)
  std::uint64_t record_count = 0; // records written to both: settings and elements
  std::uint64_t line_count = 0;   // line feeds in text
};

GeneratedMap generate_map(MapKind kind, std::uint64_t seed, const GenerateOptions &options = {});

// A mix of every kind, weighted towards modern maps, of about target_bytes of beatmap text.
std::vector<GeneratedMap> generate_corpus(std::uint64_t seed, std::uint64_t target_bytes,
                                          bool with_json);

// Inputs whose cost must stay linear in their size.
// One line of line_bytes in each of [Metadata], [Events], [TimingPoints] and [HitObjects].
std::string make_long_line_map(std::size_t line_bytes);
std::string make_empty_lines_map(std::size_t line_count); // empty lines in every section
std::string make_bracket_lines_map(std::size_t line_count, bool in_unknown_section);
std::string make_long_slider_map(std::size_t point_count); // one slider with that many points

} // namespace vesk::corpus
