// Runs the engine on one input through libvesk, which reads the file, sizes the arrays, sets
// the format's defaults and checks what the engine returns.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "vesk/vesk.h"

namespace vesk::tool {

// A file that cannot serve as input: missing, a directory, unreadable, empty, binary or changed
// while read. what() is one line that names the file.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The engine broke its contract, or memory ran out: an internal error for that input. what()
// is the reason, without the input's name.
class ParseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct BeatmapFree {
  void operator()(VeskBeatmap *beatmap) const { vesk_beatmap_free(beatmap); }
};
using Beatmap = std::unique_ptr<VeskBeatmap, BeatmapFree>;

struct DiagnosticsFree {
  void operator()(VeskDiagnostics *list) const { vesk_diagnostics_free(list); }
};
using Diagnostics = std::unique_ptr<VeskDiagnostics, DiagnosticsFree>;

// The file at path, or standard input for "-". Throws InputError or ParseError. The result owns
// its bytes (VeskBeatmap::input).
Beatmap parse_input(const VeskEngine &engine, const std::string &path, std::uint64_t mask);

// The lines of beatmap the engine rejected (ignored events left out). Throws ParseError.
Diagnostics find_rejected_lines(const VeskEngine &engine, const VeskBeatmap &beatmap);

} // namespace vesk::tool
