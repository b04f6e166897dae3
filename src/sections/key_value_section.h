// The line loop and dispatch shared by the four key/value sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "implementation_types.h"
#include "record/counters.h"
#include "text/key_value.h"
#include "text/keyword_table.h"
#include "text/line_scanner.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Stores a value into the record; false when the value is rejected (the record is unchanged).
using KeyHandler = bool (*)(BeatmapRecord &, TextSpan);
using KeyEntry = std::pair<std::string_view, KeyHandler>;
template <std::size_t N> using KeyTable = KeywordTable<KeyHandler, N>;

inline bool span_equals(TextSpan span, std::string_view text) {
  return span.length == text.size() && std::memcmp(span.data, text.data(), text.size()) == 0;
}

// The key of [General] and [Metadata]: none is handled outside the table.
struct NoSpecialKey {
  bool operator()(TextSpan, TextSpan) const { return false; }
};

// One content line (buffer_end: the end of the host's buffer): split at the first colon, then the
// section's special key (which does its own counting and returns true when it took the line), then
// the table. A line without a colon and an unknown key are ignored; a rejected value counts once.
template <std::size_t N, class SpecialKey>
void dispatch_key_line(BeatmapRecord &record, const KeyTable<N> &table, SpecialKey &special,
                       const char *start, std::size_t length, const char *buffer_end) {
  std::optional<KeyValue> line = split_key_value(start, length, buffer_end);
  if (!line || special(line->key, line->value))
    return;
  const KeywordEntry<KeyHandler> *entry = find_keyword(table, line->key.data, line->key.length);
  if (entry != nullptr && !entry->value(record, line->value))
    count_invalid_value(record);
}

// Reads a section's key/value lines; returns the start of the next header line, or the end.
template <std::size_t N, class SpecialKey = NoSpecialKey>
const char *read_key_value_section(SectionInput input, BeatmapRecord &record,
                                   const KeyTable<N> &table, SpecialKey special = {}) {
  return scan_section_lines(input.begin, input.end, [&](const char *start, std::size_t length) {
    dispatch_key_line(record, table, special, start, length, input.end);
  });
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
