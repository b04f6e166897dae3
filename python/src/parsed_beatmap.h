// One parse result as the Python module holds it: libvesk's owning VeskBeatmap and the engine
// that made it (kept for diagnostics, which re-read lines through the same engine).
#pragma once

#include <cstdint>
#include <string_view>

#include "parsing.h"

namespace vesk::python {

class ParsedBeatmap {
public:
  ParsedBeatmap(BeatmapPtr beatmap, const VeskEngine &engine)
      : beatmap_(std::move(beatmap)), engine_(engine) {}

  const VeskBeatmap &beatmap() const { return *beatmap_; }
  const BeatmapRecord &record() const { return beatmap_->record; }
  const VeskEngine &engine() const { return engine_; }

  // The bytes of a span of the record, after checking that they lie inside the input the
  // result owns; throws VeskFailure(VESK_ERROR_ENGINE_CONTRACT) otherwise.
  std::string_view text_of(const TextSpan &span) const;

private:
  BeatmapPtr beatmap_;
  const VeskEngine &engine_; // open engines live as long as the process
};

} // namespace vesk::python
