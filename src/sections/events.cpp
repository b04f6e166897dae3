#include "sections/events.h"

#include <cmath>

#include "engine/counters.h"
#include "number/real_fields.h"
#include "sections/event_types.h"
#include "sections/line_window.h"
#include "text/line_scanner.h"
#include "text/text_span.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// A break time: a real number at p (after white space) of magnitude at most 2147483647.
// Returns the position after it and the white space that follows, or nullptr.
const char *read_break_time(const char *p, const char *line_end, double &value) {
  p = skip_white_space(p, line_end);
  const char *after = scan_double(p, line_end, value);
  if (after == p || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
    return nullptr;
  return skip_white_space(after, line_end);
}

bool read_break(const char *rest, const char *line_end, double &start, double &end) {
  const char *p = read_break_time(rest, line_end, start);
  if (p == nullptr || p == line_end || *p != ',')
    return false;
  p = read_break_time(p + 1, line_end, end);
  return p == line_end;
}

void store_text(TextSpan &field, const char *rest, const char *line_end) {
  TextSpan name;
  if (read_event_filename(rest, line_end, name))
    field = name;
}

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
  if (!read_break(rest, line_end, start, end) || break_count >= record.breaks.count) {
    add_to_counter(record.invalid_value_count, 1);
    return;
  }
  double offset = static_cast<double>(time_offset);
  double start_time = offset + start;
  double end_time = end + offset;
  static_cast<BreakPeriod *>(record.breaks.data)[break_count++] = {
      start_time, end_time < start_time ? start_time : end_time};
}

void dispatch_event_line(BeatmapRecord &record, std::uint64_t &break_count, const char *line,
                         std::size_t length, std::int32_t time_offset) {
  const char *line_end = line + length;
  const char *comma = find_byte(line, line_end, ',');
  const KeywordEntry<EventHandler> *entry =
      comma == line_end ? nullptr
                        : find_keyword(event_types, line, static_cast<std::size_t>(comma - line));
  if (entry == nullptr) {
    add_to_counter(record.ignored_event_count, 1);
    return;
  }
  entry->value(record, break_count, comma + 1, line_end, time_offset);
}

// Lines that begin with '_' or a space continue the event above them and are never dispatched;
// they are tallied and counted once when the section ends.
const char *parse_events_section(BeatmapRecord &record, std::uint64_t &break_count,
                                 const char *begin, const char *end, std::int32_t time_offset) {
  std::uint64_t indented_line_count = 0;
  const char *pos = begin;
  while (pos < end) {
    if (*pos == '\r' || *pos == '\n') {
      ++pos;
      continue;
    }
    Line line = line_ending_at(pos, find_line_end_window64(pos, end), end);
    if (*pos == '[' && is_header_line(line.start, line.length)) {
      add_to_counter(record.ignored_event_count, indented_line_count);
      return pos;
    }
    if (!is_blank_or_comment(line.start, line.length)) {
      if (*pos == '_' || *pos == ' ')
        ++indented_line_count;
      else
        dispatch_event_line(record, break_count, line.start, line.length, time_offset);
    }
    pos = line.next;
  }
  add_to_counter(record.ignored_event_count, indented_line_count);
  return end;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
