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

// The handler of each one-byte event type by its byte, else nullptr: breaks and backgrounds are
// written so, and need no hash.
inline constexpr std::array<EventHandler, 256> one_byte_event_handlers = [] {
  std::array<EventHandler, 256> table{};
  for (const auto &entry : event_type_names)
    if (entry.first.size() == 1)
      table[static_cast<unsigned char>(entry.first[0])] = entry.second;
  return table;
}();

static_assert(one_byte_event_handlers['2'] == &on_break_event &&
              one_byte_event_handlers['B'] == nullptr);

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

// A byte after an indented line's blanks that makes it a storyboard line: neither white space
// (a blank line) nor '/' (a comment, or a line the section loop must look at).
constexpr bool opens_command(char c) { return static_cast<unsigned char>(c) > ' ' && c != '/'; }

// Entry (first | second << 8) is 1 when every line of [Events] that opens with these two bytes
// is a storyboard line counted as ignored, whatever follows, else 0: the common lines are told
// from one 16-bit load and one byte load (64 KiB, of which a storyboard touches a few cache
// lines).
using EventLineOpenings = std::array<std::uint8_t, 65536>;

inline constexpr EventLineOpenings counted_line_openings = [] {
  EventLineOpenings table{};
  for (unsigned first = 0; first < 256; ++first) {
    const EventLineStart start = event_line_starts[first];
    for (unsigned second = 0; second < 256; ++second) {
      const bool counted =
          start == EventLineStart::counted ||
          (start == EventLineStart::after_space && opens_command(static_cast<char>(second))) ||
          (start == EventLineStart::slash && second != '/');
      table[first | second << 8] = counted;
    }
  }
  return table;
}();

constexpr bool is_counted_line_opening(unsigned opening) {
  return counted_line_openings[opening] != 0;
}

static_assert(is_counted_line_opening('S' | 'p' << 8) && is_counted_line_opening(' ' | 'F' << 8) &&
              is_counted_line_opening('_' | 'M' << 8) && is_counted_line_opening('/' | 'x' << 8) &&
              !is_counted_line_opening(' ' | ' ' << 8) &&
              !is_counted_line_opening(' ' | '/' << 8) &&
              !is_counted_line_opening('/' | '/' << 8) &&
              !is_counted_line_opening('2' | ',' << 8) &&
              !is_counted_line_opening(' ' | '\r' << 8));

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
