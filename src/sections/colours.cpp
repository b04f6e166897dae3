/*
 * Reads the [Colours] section one line at a time: scan_section_lines hands each content line to
 * parse_colour_line. That function cuts off a trailing "//" comment and splits the line at its
 * first colon, then parses the trimmed value as a triplet before it looks at the key. Only a Combo
 * key numbered 1 to 8 stores its colour, appended in line order through context.colour_count. A
 * line with nothing before its comment, a line with no colon and a bad triplet each add one to
 * invalid_value_count.
 */
#include "sections/colours.h"

#include "number/int_fields.h"
#include "record/counters.h"
#include "record/host_arrays.h"
#include "text/block_load.h"
#include "text/byte_search.h"
#include "text/line_scanner.h"
#include "text/text_span.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// The first "//" in [line, end), or end.
const char *find_comment(const char *line, const char *end, const char *buffer_end) {
  // Jumps from one '/' to the next; a search that finds none gives end, which ends the loop.
  for (const char *p = find_byte_in_line(line, end, buffer_end, '/'); p < end;
       p = find_byte_in_line(p + 1, end, buffer_end, '/')) {
    // The length test keeps p[1] from reading at end when '/' is the last byte.
    if (end - p >= 2 && p[1] == '/')
      return p;
  }
  return end;
}

// [begin, end) without leading and trailing tabs and spaces; nothing wider.
void trim_blanks(const char *&begin, const char *&end) {
  begin = skip_blanks(begin, end);
  // Searching back only as far as the new begin, so end never falls before begin.
  end = skip_blanks_back(begin, end);
}

bool read_component(const char *begin, const char *end, std::uint32_t &component) {
  std::int32_t value;
  // For example "256" or "-1" parses but is rejected by the range test.
  if (!parse_int32_field(make_span(begin, end), value) || value < 0 || value > 255)
    return false;
  component = static_cast<std::uint32_t>(value);
  return true;
}

bool is_combo_key(const char *key, const char *key_end) {
  if (key_end - key < 5)
    return false;
  // The length test lets the 4-byte load and key[4] stay within the key; the constant puts 'C' in
  // the low byte, matching the first byte loaded.
  const std::uint32_t word = load_known_word4(key);
  constexpr std::uint32_t comb = 'C' | 'o' << 8 | 'm' << 16 | 'b' << 24;
  return word == comb && key[4] == 'o';
}

} // namespace

bool parse_rgb_triplet(const char *begin, const char *end, const char *buffer_end,
                       std::uint32_t &colour) {
  auto next_comma = [&](const char *p) { return find_byte_in_line(p, end, buffer_end, ','); };
  const char *first_end = next_comma(begin);
  if (first_end == end)
    return false;
  const char *second_end = next_comma(first_end + 1);
  if (second_end == end)
    return false;
  const char *third_end = next_comma(second_end + 1);
  // For example "1,2,3,4" passes with blue read from "3", while "1,2,3,4,5" fails at its fourth
  // comma.
  if (third_end != end && next_comma(third_end + 1) != end)
    return false;
  std::uint32_t red, green, blue;
  if (!read_component(begin, first_end, red) || !read_component(first_end + 1, second_end, green) ||
      !read_component(second_end + 1, third_end, blue))
    return false;
  // For example 255,128,0 packs to 0xFF8000.
  colour = red << 16 | green << 8 | blue;
  return true;
}

// A colour that would not fit the host's array is rejected and counted, like a bad value.
void append_combo_colour(const char *key, const char *key_end, std::uint32_t colour,
                         const ColoursContext &context) {
  // is_combo_key has already matched "Combo", so the number starts 5 bytes in; Combo9 or Combo0 is
  // dropped without being counted.
  const char *digits = key + 5;
  std::int32_t number;
  if (!parse_int32_field(make_span(digits, key_end), number) || number < 1 || number > 8)
    return;
  BeatmapRecord &record = context.record;
  if (!append_to_array(record.combo_colours, context.colour_count, colour))
    count_invalid_value(record);
}

// The value is judged before the key: a bad value counts whatever its key.
void parse_colour_line(const ColoursContext &context, const char *line, std::size_t length,
                       const char *buffer_end) {
  const char *end = line + length;
  // A comment needs two bytes, so shorter lines skip the search.
  if (length >= 2)
    end = find_comment(line, end, buffer_end);
  const char *colon = find_byte_in_line(line, end, buffer_end, ':');
  if (line == end || colon == end) {
    count_invalid_value(context.record);
    return;
  }
  const char *value = colon + 1, *value_end = end;
  trim_blanks(value, value_end);
  std::uint32_t colour;
  if (!parse_rgb_triplet(value, value_end, buffer_end, colour)) {
    count_invalid_value(context.record);
    return;
  }
  // The key runs from the line start to the first colon, so a colon inside the value stays in the
  // value.
  const char *key = line, *key_end = colon;
  trim_blanks(key, key_end);
  if (is_combo_key(key, key_end))
    append_combo_colour(key, key_end, colour, context);
}

const char *read_colours_section(SectionInput input, const ColoursContext &context) {
  return scan_section_lines(input.begin, input.end,
                            [&context, &input](const char *line, std::size_t length) {
                              // The section's end bounds the block loads of every byte search on
                              // the line.
                              parse_colour_line(context, line, length, input.end);
                            });
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
