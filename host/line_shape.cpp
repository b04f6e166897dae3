#include "line_shape.h"

#include <charconv>
#include <string>
#include <vector>

namespace vesk::host {
namespace {

constexpr std::uint32_t events_section = 5, timing_points_section = 6, colours_section = 7,
                        hit_objects_section = 8;

std::string_view trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos)
      return fields;
    start = end + 1;
  }
}

// Any decimal or exponent form, signed or not, NaN and infinities included: the question is
// whether the text is a number at all, not whether the field takes it.
bool is_number(std::string_view text) {
  text = trim(text);
  if (text.starts_with('+') || text.starts_with('-'))
    text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && end == text.data() + text.size() &&
         (error == std::errc() || error == std::errc::result_out_of_range);
}

bool all_numbers(const std::vector<std::string_view> &fields, std::size_t first,
                 std::size_t count) {
  for (std::size_t i = first; i < fields.size() && i < first + count; ++i)
    if (!is_number(fields[i]))
      return false;
  return true;
}

// Key: value settings. Their values are numbers, names or text; text is never refused.
VeskReason classify_setting(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return VESK_REASON_BAD_SHAPE;
  return is_number(line.substr(colon + 1)) ? VESK_REASON_OUT_OF_RANGE : VESK_REASON_BAD_VALUE;
}

// A list line: at least min_fields fields, of which `numeric` from `first` are numbers.
VeskReason classify_list(const std::vector<std::string_view> &fields, std::size_t min_fields,
                         std::size_t first, std::size_t numeric) {
  if (fields.size() < min_fields)
    return VESK_REASON_BAD_SHAPE;
  return all_numbers(fields, first, numeric) ? VESK_REASON_OUT_OF_RANGE : VESK_REASON_BAD_NUMBER;
}

// Breaks have two times; background and video events one offset before their file name.
VeskReason classify_event(std::string_view line) {
  std::vector<std::string_view> fields = split(line, ',');
  std::string_view type = trim(fields[0]);
  bool is_break = type == "2" || type == "Break";
  return classify_list(fields, 3, 1, is_break ? 2 : 1);
}

VeskReason classify_colour(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return VESK_REASON_BAD_SHAPE;
  return classify_list(split(line.substr(colon + 1), ','), 3, 0, 4);
}

// The five leading fields are numbers; what follows depends on the kind. When the same five
// fields read as a plain circle, the leading values are fine and the kind or the tail is not.
VeskReason classify_hit_object(LineJudge &judge, std::string_view line) {
  std::vector<std::string_view> fields = split(line, ',');
  VeskReason leading = classify_list(fields, 5, 0, 5);
  if (leading != VESK_REASON_OUT_OF_RANGE)
    return leading;
  std::string circle = std::string(fields[0]) + "," + std::string(fields[1]) + "," +
                       std::string(fields[2]) + ",1," + std::string(fields[4]);
  if (!judge.accepts(hit_objects_section, circle))
    return VESK_REASON_OUT_OF_RANGE;
  unsigned long type = std::strtoul(std::string(trim(fields[3])).c_str(), nullptr, 10);
  constexpr unsigned long kind_bits =
      VESK_HIT_CIRCLE | VESK_HIT_SLIDER | VESK_HIT_SPINNER | VESK_HIT_HOLD;
  return (type & kind_bits) == 0 ? VESK_REASON_OUT_OF_RANGE : VESK_REASON_BAD_SHAPE;
}

} // namespace

VeskReason classify_rejected_line(LineJudge &judge, std::uint32_t section, std::string_view line) {
  switch (section) {
  case events_section:
    return classify_event(line);
  case timing_points_section:
    return classify_list(split(line, ','), 2, 0, 8);
  case colours_section:
    return classify_colour(line);
  case hit_objects_section:
    return classify_hit_object(judge, line);
  default:
    return classify_setting(line);
  }
}

} // namespace vesk::host
