// The event types the [Events] reader takes, and their handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "text/keyword_table.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Called with the first byte after the event type's comma and the line end. A handler counts
// its own rejections; the dispatcher never counts a line that reached one.
using EventHandler = void (*)(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                              const char *line_end, std::int32_t time_offset);

void on_background_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                         const char *line_end, std::int32_t time_offset);
void on_video_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                    const char *line_end, std::int32_t time_offset);
void on_break_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                    const char *line_end, std::int32_t time_offset);

// Entry order fixes the slot layout.
inline constexpr std::pair<std::string_view, EventHandler> event_type_names[] = {
    {"0", &on_background_event}, {"1", &on_video_event},     {"Video", &on_video_event},
    {"2", &on_break_event},      {"Break", &on_break_event},
};
inline constexpr auto event_types = make_keyword_table(event_type_names);

static_assert(event_types.slots.size() == 16 && event_types.max_key_length == 5);

// What the first byte of a line of [Events] (a line start, not CR or LF) tells about it.
enum class EventLineStart : std::uint8_t {
  counted,     // no header, blank line, comment or event type opens so: counted as ignored
  after_space, // a space: counted unless the next byte is white space or '/'
  slash,       // a comment when the next byte is '/' as well, else counted
  other,       // may be a header, blank, a comment or an event type: the section loop decides
};

inline constexpr std::array<EventLineStart, 256> event_line_starts = [] {
  std::array<EventLineStart, 256> table{};
  for (unsigned c = 0; c < 256; ++c)
    table[c] = c <= ' ' || c == '[' ? EventLineStart::other : EventLineStart::counted;
  table[' '] = EventLineStart::after_space;
  table['/'] = EventLineStart::slash;
  for (const auto &entry : event_type_names)
    table[static_cast<unsigned char>(entry.first[0])] = EventLineStart::other;
  return table;
}();

static_assert(event_line_starts['S'] == EventLineStart::counted &&
              event_line_starts['_'] == EventLineStart::counted &&
              event_line_starts[0x80] == EventLineStart::counted &&
              event_line_starts['V'] == EventLineStart::other &&
              event_line_starts['2'] == EventLineStart::other &&
              event_line_starts['\t'] == EventLineStart::other);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
