#include "sections/events.h"

#include "number/real_fields.h"
#include "record/counters.h"
#include "record/host_arrays.h"
#include "sections/event_types.h"
#include "text/line_scanner.h"
#include "text/text_span.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Two times separated by a comma, and nothing else.
bool read_break(const char *rest, const char *line_end, double &start, double &end) {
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
const char *read_events_section(SectionInput input, const EventsContext &context) {
  std::uint64_t indented_line_count = 0;
  auto read_line = [&](const char *line, std::size_t length) {
    if (line[0] == '_' || line[0] == ' ')
      ++indented_line_count;
    else
      dispatch_event_line(context.record, context.break_count, line, length, context.time_offset);
  };
  const char *next_header = scan_section_lines(input.begin, input.end, read_line);
  add_to_counter(context.record.ignored_event_count, indented_line_count);
  return next_header;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
