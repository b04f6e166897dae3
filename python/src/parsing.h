// Parsing through libvesk without the GIL: one buffer, one file, or many files on threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines.h"

namespace vesk::python {

struct BeatmapDeleter {
  void operator()(VeskBeatmap *beatmap) const { vesk_beatmap_free(beatmap); }
};
using BeatmapPtr = std::unique_ptr<VeskBeatmap, BeatmapDeleter>;

// What parsing one file gave: the result, or libvesk's status and message.
struct Outcome {
  BeatmapPtr beatmap;
  VeskStatus status = VESK_OK;
  std::string message;
};

// Both throw VeskFailure.
BeatmapPtr parse_buffer(const VeskEngine &engine, const void *data, std::uint64_t length,
                        std::uint64_t mask);
BeatmapPtr parse_file(const VeskEngine &engine, const std::string &path, std::uint64_t mask);

// Parses every path on up to `threads` threads (at least one: the caller's), each result at its
// path's index. A file that fails gives its Outcome's status and message; the others go on.
std::vector<Outcome> parse_files(const VeskEngine &engine, const std::vector<std::string> &paths,
                                 std::uint64_t mask, unsigned threads);

} // namespace vesk::python
