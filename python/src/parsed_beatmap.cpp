#include "parsed_beatmap.h"

namespace vesk::python {

std::string_view ParsedBeatmap::text_of(const TextSpan &span) const {
  if (span.length == 0)
    return {};
  // Compared as addresses, so that a span from elsewhere is caught rather than read.
  auto begin = reinterpret_cast<std::uintptr_t>(beatmap_->input);
  auto at = reinterpret_cast<std::uintptr_t>(span.data);
  if (at < begin || at - begin > beatmap_->input_length ||
      span.length > beatmap_->input_length - (at - begin))
    throw VeskFailure(VESK_ERROR_ENGINE_CONTRACT, "a text span lies outside the parsed input");
  return {span.data, span.length};
}

} // namespace vesk::python
