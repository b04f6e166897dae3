/*
 * Formats numbers, text, colours and times for the SVG pictures, and builds the document start,
 * text elements and map heading from those pieces. The builders here pass every coordinate through
 * svg_number and insert text content as given, so that content must already be escaped by
 * svg_text.
 */
#include "render_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "utf8_text.h"

namespace vesk::tool {

std::string svg_number(double value) {
  if (!std::isfinite(value))
    value = 0;
  // The clamp keeps %.2f output short: 1e9 prints as "1000000000.00", well inside the buffer.
  value = std::clamp(value, -svg_number_limit, svg_number_limit);
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string number = text;
  // %.2f always prints a decimal point, so trimming stops there and the zeros of the integer part
  // survive. 1000.00 becomes 1000 and 12.50 becomes 12.5.
  while (number.back() == '0')
    number.pop_back();
  if (number.back() == '.')
    number.pop_back();
  // A small negative value such as -0.001 prints as -0.00 and trims to -0, which is returned as 0.
  return number == "-0" ? "0" : number;
}

namespace {

void append_escaped(std::string &out, char byte) {
  switch (byte) {
  case '&':
    out += "&amp;";
    return;
  case '<':
    out += "&lt;";
    return;
  case '>':
    out += "&gt;";
    return;
  case '"':
    out += "&quot;";
    return;
  case '\'':
    out += "&apos;";
    return;
  default:
    break;
  }
  auto code = static_cast<unsigned char>(byte);
  // Only tab survives below 0x20; newline and carriage return are replaced as well.
  if (code < 0x20 && code != '\t')
    out += "\xEF\xBF\xBD"; // U+FFFD: XML 1.0 has no way to write these bytes
  else
    out += byte;
}

// Continuation bytes have the form 10xxxxxx, and every other byte starts a code point.
bool starts_code_point(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

} // namespace

std::string svg_text(std::string_view bytes, std::size_t max_characters) {
  std::string valid = to_valid_utf8(bytes);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // Characters are counted on their first byte, so the cut never splits a multi-byte character.
    // With max_characters 60, the 61st character and everything after it become one ellipsis;
    // exactly 60 characters get no ellipsis.
    if (starts_code_point(valid[i]) && ++characters > max_characters) {
      out += "\xE2\x80\xA6"; // U+2026, the ellipsis
      break;
    }
    append_escaped(out, valid[i]);
  }
  return out;
}

std::string label_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string time_text(double milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", milliseconds);
  return text;
}

std::string count_text(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1)
    text += 's';
  return text;
}

std::string svg_colour(std::uint32_t rgb) {
  char text[8];
  // Bits above the low 24 are dropped; the buffer holds "#", six hex digits and the terminator.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return text;
}

std::string clock_time(double milliseconds) {
  if (!std::isfinite(milliseconds))
    return "?";
  // Whole seconds come from the magnitude and the sign is put in front: -61500 prints -1:01, and
  // -500 prints -0:00. 754000 prints 12:34, and 3723000 reaches an hour and prints 1:02:03.
  double seconds = std::floor(std::fabs(milliseconds) / 1000);
  auto whole = static_cast<long long>(seconds);
  char text[48];
  const char *sign = milliseconds < 0 ? "-" : "";
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", sign, whole / 3600, whole / 60 % 60,
                  whole % 60);
  else
    std::snprintf(text, sizeof text, "%s%lld:%02lld", sign, whole / 60, whole % 60);
  return text;
}

namespace {

// Appends ` name="value"` to the start tag being built; value is attribute text already.
void append_attribute(std::string &svg, std::string_view name, std::string_view value) {
  svg += ' ';
  svg += name;
  svg += "=\"";
  svg += value;
  svg += '"';
}

} // namespace

std::string svg_document_start(double width, double height, std::string_view style_rules) {
  std::string view_box = "0 0 ";
  view_box += svg_number(width);
  view_box += ' ';
  view_box += svg_number(height);
  std::string svg = "<svg";
  append_attribute(svg, "xmlns", "http://www.w3.org/2000/svg");
  append_attribute(svg, "width", svg_number(width));
  append_attribute(svg, "height", svg_number(height));
  append_attribute(svg, "viewBox", view_box);
  append_attribute(svg, "font-family", "DejaVu Sans, Verdana, sans-serif");
  svg += ">\n<style>\n";
  svg += style_rules;
  // The background rectangle comes right after the style sheet, so everything the caller appends
  // is painted over it.
  svg += "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#1b1d23\"/>\n";
  return svg;
}

std::string svg_text_element(double x, double y, std::string_view css_class,
                             std::string_view content) {
  std::string svg = "<text";
  append_attribute(svg, "class", css_class);
  append_attribute(svg, "x", svg_number(x));
  append_attribute(svg, "y", svg_number(y));
  svg += '>';
  svg += content;
  svg += "</text>\n";
  return svg;
}

std::string map_heading(const BeatmapRecord &record) {
  // The placeholder is used only when both are empty; a map with just one of them still gets the
  // en dash, with one side empty.
  if (record.artist.length == 0 && record.title.length == 0)
    return "(untitled map)";
  auto part = [](const TextSpan &span) {
    return svg_text(std::string_view(span.data, span.length), 60);
  };
  std::string heading = part(record.artist);
  heading += " \xE2\x80\x93 "; // an en dash between artist and title
  heading += part(record.title);
  if (record.version.length != 0) {
    heading += " [";
    heading += part(record.version);
    heading += ']';
  }
  return heading;
}

} // namespace vesk::tool
