// Runs the engine on one input through libvesk, which reads the file, sizes the arrays, sets
// the format's defaults and checks what the engine returns.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vesk/vesk.h"

namespace vesk::tool {

// A file that cannot serve as input: missing, a directory, unreadable, empty, binary or changed
// while read. what() is one line that names the file.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The engine broke its contract, or memory ran out: an internal error for that input.
class ParseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct BeatmapFree {
  void operator()(VeskBeatmap *beatmap) const { vesk_beatmap_free(beatmap); }
};
using Beatmap = std::unique_ptr<VeskBeatmap, BeatmapFree>;

// Throw InputError or ParseError. The result owns its bytes (VeskBeatmap::input).
Beatmap parse_file(const VeskEngine &engine, const std::string &path, std::uint64_t mask);
// name: what messages call the input, such as "standard input".
Beatmap parse_bytes(const VeskEngine &engine, std::string_view bytes, const std::string &name,
                    std::uint64_t mask);

} // namespace vesk::tool
