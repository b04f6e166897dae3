#include "sections/timing_points.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "record/counters.h"
#include "record/host_arrays.h"
#include "sections/timing_point_fast_path.h"
#include "text/line_scanner.h"

#if VESK_HAS_AVX2
#include "sections/line_window.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Where the field that starts at field ends: the next ',' or the line end.
struct CommaFinder {
  const char *line;
  const char *line_end;
  const std::uint64_t *commas; // the line's comma mask, or nullptr to search

  const char *field_end(const char *field) const {
    if (commas == nullptr)
      return find_byte(field, line_end, ',');
    std::uint64_t later = *commas & ~low_bits(static_cast<std::size_t>(field - line));
    return later == 0 ? line_end : line + __builtin_ctzll(later);
  }
};

bool read_int_field(const char *field, const char *field_end, std::int32_t &value) {
  return parse_int32_field({field, static_cast<std::uint64_t>(field_end - field)}, value);
}

// A meter written with a leading '0' is read leniently: anything that is not a plain number
// below 2^31 reads as 4 instead of rejecting the line.
bool read_meter(const char *field, const char *field_end, std::int32_t &meter) {
  if (*field == '0') {
    std::int64_t slot = 4;
    parse_uint_field(field, field_end, slot);
    meter = static_cast<std::int32_t>(slot);
    return true;
  }
  return read_int_field(field, field_end, meter) && meter >= 1;
}

// The three bytes after uninherited are zeroed in every stored point, whichever reader built it
// (in the array's slot or in a draft that a copy may or may not carry the padding of), so that
// the records of one input agree byte for byte on every engine.
void clear_record_padding(TimingPoint &point) {
  constexpr std::size_t padding = offsetof(TimingPoint, uninherited) + 1;
  std::memset(reinterpret_cast<unsigned char *>(&point) + padding, 0,
              offsetof(TimingPoint, effects) - padding);
}

// Fields 3 to 8 from the comma at p; the ones the line does not reach keep their defaults.
bool read_optional_fields(const CommaFinder &finder, const char *p, TimingPoint &point) {
  std::int32_t sample_set = 0;
  for (unsigned field_number = 3; field_number <= 8 && p != finder.line_end; ++field_number) {
    if (*p != ',')
      return false;
    const char *field = p + 1;
    p = finder.field_end(field);
    if (field == p)
      return false;
    bool accepted = true;
    switch (field_number) {
    case 3:
      accepted = read_meter(field, p, point.meter);
      break;
    case 4:
      accepted = read_int_field(field, p, sample_set);
      break;
    case 5:
      accepted = read_int_field(field, p, point.sample_index);
      break;
    case 6:
      accepted = read_int_field(field, p, point.volume);
      break;
    case 7:
      point.uninherited = *field == '1';
      break;
    default:
      accepted = read_int_field(field, p, point.effects);
      break;
    }
    if (!accepted)
      return false;
  }
  // Negative sample sets are out of range as well: compared as unsigned 64-bit values.
  point.sample_set = static_cast<std::uint32_t>(sample_set);
  return static_cast<std::uint64_t>(std::int64_t{sample_set}) < 4;
}

#if VESK_HAS_AVX2
using SectionBytes = ListLineBytes;
inline const SectionBytes &section_bytes() { return list_line_bytes; }
#else
struct SectionBytes {};
inline SectionBytes section_bytes() { return {}; }
#endif

// What the line readers share while a section is read: the host's array (its capacity in
// array.count), the number of points stored so far (written back once when the section ends)
// and the time offset.
struct TimingPointSink {
  ArraySlot array;
  std::uint64_t count;
  std::int32_t time_offset;
#if VESK_HAS_AVX2
  __m128d time_shift = {}; // leading_field_shift(time_offset), set by the section loop
#endif
};

#if VESK_HAS_AVX2
// The lines the inline vector reader declines, out of line so that the section loop keeps
// nothing alive for them: the other vector reader, then the general one. text and length as
// read_short_timing_point's; the masks are made again.
[[gnu::noinline]] bool read_declined_timing_point(const char *text, std::size_t length,
                                                  std::int32_t time_offset, TimingPoint &point) {
  const char *line_end = text + length;
  const ListLineMasks masks =
      line_masks(load_block32(text, line_end), text, length, line_end, make_list_line_bytes());
  if (timing_point_vector::read_other_timing_point(text, length, masks.commas, masks.non_digits,
                                                   time_offset, point))
    return true;
  std::uint64_t commas = masks.commas;
  if (!parse_timing_point_line(text, line_end, &commas, time_offset, point))
    return false;
  clear_record_padding(point);
  return true;
}

// The verdict on a content line of at most 63 bytes, given its masks (no bit at or beyond
// length); text holds the line and overread readable bytes after it (the line itself, or a
// padded copy). The record is built in the array's next slot, which a rejected line leaves
// written past the count. With the array full every line is rejected unread, as
// append_to_array rejects a valid one, so that the host can tell that its array was too small.
[[gnu::always_inline]] inline bool read_short_timing_point(TimingPointSink &sink, const char *text,
                                                           std::size_t length,
                                                           ListLineMasks masks) {
  if (sink.count >= sink.array.count)
    return false;
  TimingPoint &point = static_cast<TimingPoint *>(sink.array.data)[sink.count];
  if (!read_fast_timing_point(text, length, masks.commas, masks.non_digits, sink.time_shift,
                              point) &&
      !read_declined_timing_point(text, length, sink.time_offset, point))
    return false;
  ++sink.count;
  return true;
}
#endif

// The verdict on a content line (leading white space included), stored when accepted. A line
// that opens with '[' but is not a header (a misspelt one, say) holds no number: rejected
// before any reader looks at it.
bool read_timing_point(TimingPointSink &sink, const SectionLine &section_line,
                       [[maybe_unused]] const SectionBytes &bytes) {
  const char *line = section_line.start;
  const std::size_t length = section_line.length;
  if (line[0] == '[')
    return false;
#if VESK_HAS_AVX2
  if (length < 64) {
    const char *buffer_end = section_line.buffer_end;
    char copy[64 + timing_point_vector::overread];
    const char *text = bytes_left(line, buffer_end) >= length + timing_point_vector::overread
                           ? line
                           : timing_point_vector::padded_copy(line, length, copy);
    return read_short_timing_point(
        sink, text, length, line_masks(section_line.first_block, line, length, buffer_end, bytes));
  }
#endif
  TimingPoint point;
  // A valid line that finds the array full is rejected like an invalid one.
  if (!parse_timing_point_line(line, line + length, nullptr, sink.time_offset, point) ||
      !append_to_array(sink.array, sink.count, point))
    return false;
  clear_record_padding(static_cast<TimingPoint *>(sink.array.data)[sink.count - 1]);
  return true;
}

} // namespace

bool parse_timing_point_line(const char *line, const char *line_end, const std::uint64_t *commas,
                             std::int32_t time_offset, TimingPoint &point) {
  double time;
  const char *p = scan_time(line, line_end, time);
  if (p == line || p == line_end || *p != ',')
    return false;
  double beat_length;
  const char *after = scan_double_or_nan(p + 1, line_end, beat_length);
  if (after == p + 1)
    return false;
  point = {};
  point.meter = 4;
  point.volume = 100;
  point.uninherited = true;
  if (!read_optional_fields({line, line_end, commas}, after, point))
    return false;
  if (point.uninherited && std::isnan(beat_length))
    return false;
  point.time = static_cast<double>(time_offset) + time;
  point.beat_length = beat_length;
  return true;
}

const char *read_timing_points_section(SectionInput input, const TimingPointsContext &context) {
  TimingPointSink sink{context.record.timing_points, context.timing_point_count,
                       context.time_offset};
#if VESK_HAS_AVX2
  sink.time_shift = timing_point_vector::leading_field_shift(context.time_offset);
#endif
  std::uint64_t rejected = 0;
  auto finish = [&](const char *next_header) {
    context.timing_point_count = sink.count;
    add_to_counter(context.record.invalid_value_count, rejected);
    return next_header;
  };
  const SectionBytes &bytes = section_bytes();
  auto read_line = [&](const SectionLine &line) {
    rejected += !read_timing_point(sink, line, bytes);
  };
#if VESK_HAS_AVX2
  // While 64 bytes from a line start lie inside the buffer, one classification of them gives
  // the line's end, the run of CR and LF bytes after it and its field masks. A line they do
  // not hold goes through the section loop alone, and so do the buffer's last bytes: the loop
  // stops where the vector reader's overreads past a line of up to 63 bytes could leave the
  // buffer, so that it never needs its padded copy.
  const char *pos = input.begin;
  const char *const end = input.end;
  while (bytes_left(pos, end) >= 64 + timing_point_vector::overread) {
    const WindowMasks window = full_window_masks(pos, bytes);
    const std::uint64_t terminators = window.terminators;
    if ((terminators & 1) != 0) { // empty lines
      pos += _tzcnt_u64(~terminators);
      continue;
    }
    if (terminators == 0) {
      const char *next;
      find_section_line(pos, end, next);
      const char *stop = scan_section_lines(pos, next, read_line);
      if (stop != next)
        return finish(stop);
      pos = next;
      continue;
    }
    const auto length = static_cast<unsigned>(_tzcnt_u64(terminators));
    const char *line = pos;
    pos += length + _tzcnt_u64(~(terminators >> length));
    const char first = *line;
    // A line that opens with a digit is content; only the others are looked at first.
    if ((window.non_digits & 1) != 0 && may_be_skipped(first)) {
      if (first == '[') {
        if (is_header_line(line, length))
          return finish(line);
        ++rejected; // holds no number
        continue;
      }
      if (is_blank_or_comment(line, length))
        continue;
    }
    rejected += !read_short_timing_point(
        sink, line, length,
        {_bzhi_u64(window.commas, length), _bzhi_u64(window.non_digits, length)});
  }
  return finish(scan_section_lines(pos, end, read_line));
#else
  return finish(scan_section_lines(input.begin, input.end, read_line));
#endif
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
