#include "sections/events.h"

#include "number/digit_words.h"
#include "number/real_fields.h"
#include "record/counters.h"
#include "record/host_arrays.h"
#include "sections/event_types.h"
#include "text/line_scanner.h"
#include "text/text_span.h"

#if VESK_HAS_AVX2
#include "sections/line_window.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// The common form of a break: two times of 1 to 7 plain digits, at least 8 bytes in all (the
// reader loads the first 8 and the last 8). False for any other form, which the general reader
// then decides.
[[maybe_unused]] bool read_plain_break(const char *rest, const char *line_end, double &start,
                                       double &end) {
  if (line_end - rest < 8)
    return false;
  const std::uint64_t head = load_known_word8(rest);
  const unsigned first_digits = leading_digit_count(head);
  if (first_digits - 1 > 6 || rest[first_digits] != ',')
    return false;
  const char *second = rest + first_digits + 1;
  const auto second_digits = static_cast<unsigned>(line_end - second);
  if (second_digits - 1 > 6)
    return false;
  // The last 8 bytes of the line, shifted so that the second time opens the word.
  const std::uint64_t tail = load_known_word8(line_end - 8) >> (8 * (8 - second_digits));
  if (leading_digit_count(tail) != second_digits)
    return false;
  start = static_cast<double>(combine_digits(head, first_digits));
  end = static_cast<double>(combine_digits(tail, second_digits));
  return true;
}

// Two times separated by a comma, and nothing else.
bool read_break(const char *rest, const char *line_end, double &start, double &end) {
  if constexpr (takes_fast_paths) {
    if (read_plain_break(rest, line_end, start, end))
      return true;
  }
  const char *comma = scan_time(rest, line_end, start);
  if (comma == rest || comma == line_end || *comma != ',')
    return false;
  const char *after = scan_time(comma + 1, line_end, end);
  return after != comma + 1 && after == line_end;
}

void store_text(TextSpan &field, const char *rest, const char *line_end) {
  TextSpan name;
  if (read_event_filename(rest, line_end, name))
    field = name;
}

// The handler of the event type that ends at type_end (line_end when the line has no comma), or
// nullptr. The one-byte types skip the hash in the AVX2 engine only: in the generic one the
// extra test costs the longer types (storyboard lines) more than it saves.
EventHandler event_handler(const char *line, const char *type_end, const char *line_end) {
  if (type_end == line_end)
    return nullptr;
  if constexpr (takes_fast_paths) {
    if (type_end == line + 1)
      return one_byte_event_handlers[static_cast<unsigned char>(line[0])];
  }
  const auto *entry = find_keyword(event_types, line, static_cast<std::size_t>(type_end - line));
  return entry != nullptr ? entry->value : nullptr;
}

// Hands one content line (terminator excluded) to the handler of its event type, or counts it
// in ignored_event_count; buffer_end, the end of the host's buffer, only bounds loads. Out of
// line: inlined into the generic engine's section loop, it costs every other line there a few
// instructions.
[[gnu::noinline]] void dispatch_event_line(BeatmapRecord &record, std::uint64_t &break_count,
                                           const char *line, std::size_t length,
                                           const char *buffer_end, std::int32_t time_offset) {
  const char *line_end = line + length;
  const char *comma = find_byte_in_line(line, line_end, buffer_end, ',');
  const EventHandler handler = event_handler(line, comma, line_end);
  if (handler == nullptr) {
    add_to_counter(record.ignored_event_count, 1);
    return;
  }
  handler(record, break_count, comma + 1, line_end, time_offset);
}

#if VESK_HAS_AVX2

// What the section loop would make of line (a line start before end), when its first byte, or
// the first after its leading blanks, tells: 1 for a storyboard line it counts as ignored (an
// indented one included, unless blank or a comment), 0 for a comment it skips, -1 when the loop
// must decide.
[[gnu::always_inline]] inline int storyboard_line_value(const char *line, const char *end) {
  const EventLineStart start = event_line_starts[static_cast<unsigned char>(line[0])];
  if (start == EventLineStart::counted)
    return 1;
  if (start == EventLineStart::other)
    return -1;
  if (start == EventLineStart::after_space) {
    // Indented lines may open with several blanks (nested commands).
    const char *first = skip_blanks(line + 1, end);
    return first < end && opens_command(*first) ? 1 : -1;
  }
  return end - line >= 2 && line[1] == '/' ? 0 : 1; // a slash
}

// A line of a nested command (two spaces, then the command), given its first two bytes.
inline bool is_nested_command(std::uint16_t opening, const char *line, const char *end) {
  return opening == (' ' | ' ' << 8) && line + 2 < end && opens_command(line[2]);
}

// The line starts of a window: bit i set when byte i of window starts a line, given its
// terminator mask and carry, 1 when the window's first byte starts a line.
inline std::uint64_t window_line_starts(std::uint64_t terminators, std::uint64_t carry) {
  return ((terminators << 1) | carry) & ~terminators;
}

// One walk of walk_lines below: the starts of one window at a time.
template <bool storyboard> struct LineWalk {
  const char *pos; // the walk's first line
  const char *end;
  std::uint64_t walked = 0; // the values of the storyboard lines walked over

  // The first line in starts (line starts of window) where the walk stops, or nullptr. Before
  // the last window, a line's second byte lies inside the buffer: most lines are told from
  // their first two bytes.
  template <bool last_window>
  [[gnu::always_inline]] const char *walk_window(const char *window, std::uint64_t starts) {
    for (; starts != 0; starts &= starts - 1) {
      const char *line = window + __builtin_ctzll(starts);
      const int value = last_window ? storyboard_line_value(line, end) : opening_value(line);
      if constexpr (storyboard) {
        if (value < 0)
          return line;
        walked += static_cast<unsigned>(value);
      } else if (value >= 0 || (*line == '[' && line != pos)) {
        return line;
      }
    }
    return nullptr;
  }

  // storyboard_line_value of a line whose first two bytes lie inside the buffer.
  [[gnu::always_inline]] int opening_value(const char *line) const {
    const std::uint16_t opening = load_known_word2(line);
    if (is_counted_line_opening(opening) || is_nested_command(opening, line, end))
      return 1;
    if (opening == ('/' | '/' << 8)) // a comment: skipped, not counted
      return 0;
    return storyboard_line_value(line, end);
  }
};

// Walks the line starts from pos (a line start, or end) through the terminator masks of
// 64-byte windows, over storyboard lines (adding their values to count) or over the other
// lines; returns the first line start of the other kind, or end. A walk over other lines also
// stops at a line that opens with '[' (after the first), so that it never passes the header.
template <bool storyboard>
const char *walk_lines(const char *pos, const char *end, std::uint64_t &count) {
  LineWalk<storyboard> walk{pos, end};
  std::uint64_t carry = 1; // pos starts a line
  const char *window = pos;
  const char *stop = nullptr;
  if (bytes_left(pos, end) > 64) {
    // The last window with a byte after it, so that every line's second byte lies inside the
    // buffer.
    const char *last_full = end - 65;
    do {
      const std::uint64_t terminators = full_window_terminator_mask(window);
      stop = walk.template walk_window<false>(window, window_line_starts(terminators, carry));
      if (stop != nullptr)
        break;
      carry = terminators >> 63;
      window += 64;
    } while (window <= last_full);
  }
  if (stop == nullptr && window < end) {
    const std::uint64_t starts = window_line_starts(window_terminator_mask(window, end), carry);
    stop = walk.template walk_window<true>(window, starts & low_bits(bytes_left(window, end)));
  }
  count += walk.walked;
  return stop != nullptr ? stop : end;
}

#endif

} // namespace

bool read_event_filename(const char *rest, const char *line_end, TextSpan &name) {
  const char *time_end = find_byte(rest, line_end, ',');
  if (time_end == line_end)
    return false;
  const char *begin = time_end + 1;
  const char *end = find_byte(begin, line_end, ',');
  begin = skip_blanks(begin, end);
  end = skip_blanks_back(begin, end);
  if (end - begin >= 2 && *begin == '"' && end[-1] == '"') {
    ++begin;
    --end;
  }
  name = make_span(begin, end);
  return true;
}

void on_background_event(BeatmapRecord &record, std::uint64_t &, const char *rest,
                         const char *line_end, std::int32_t) {
  store_text(record.background_file, rest, line_end);
}

void on_video_event(BeatmapRecord &record, std::uint64_t &, const char *rest, const char *line_end,
                    std::int32_t) {
  store_text(record.video_file, rest, line_end);
}

// A valid break that finds the array full is rejected like a malformed one, so the host can
// tell that its array was too small.
void on_break_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                    const char *line_end, std::int32_t time_offset) {
  double start, end;
  if (!read_break(rest, line_end, start, end)) {
    count_invalid_value(record);
    return;
  }
  double offset = static_cast<double>(time_offset);
  double start_time = offset + start;
  double end_time = end + offset;
  BreakPeriod period{start_time, end_time < start_time ? start_time : end_time};
  if (!append_to_array(record.breaks, break_count, period))
    count_invalid_value(record);
}

// Lines that begin with '_' or a space continue the event above them and are never dispatched;
// they are tallied and counted once when the section ends, and so are the storyboard lines
// that the AVX2 implementation counts without the section loop.
const char *read_events_section(SectionInput input, const EventsContext &context) {
  std::uint64_t tallied_line_count = 0;
  auto read_line = [&](const SectionLine &line) {
    if (line.start[0] == '_' || line.start[0] == ' ')
      ++tallied_line_count;
    else
      dispatch_event_line(context.record, context.break_count, line.start, line.length,
                          line.buffer_end, context.time_offset);
  };
#if VESK_HAS_AVX2
  // Runs of storyboard lines are counted from the terminator masks and each line's first bytes;
  // the section loop reads the runs of other lines in between, up to the header.
  const char *next_header = input.end;
  for (const char *pos = input.begin;;) {
    pos = walk_lines<true>(pos, input.end, tallied_line_count);
    if (pos == input.end)
      break;
    std::uint64_t other_lines = 0; // counted by the section loop instead
    const char *run_end = walk_lines<false>(pos, input.end, other_lines);
    const char *stop = scan_section_lines(pos, run_end, read_line);
    if (stop != run_end) {
      next_header = stop;
      break;
    }
    pos = run_end;
  }
#else
  const char *next_header = scan_section_lines(input.begin, input.end, read_line);
#endif
  add_to_counter(context.record.ignored_event_count, tallied_line_count);
  return next_header;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
