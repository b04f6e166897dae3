// Small pieces shared by the two pictures of vesk render: the document, numbers, escaped text,
// colours, the map's heading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vesk/engine.h"

namespace vesk::tool {

// A coordinate or length for an attribute: at most two decimals, no exponent, within
// +-svg_number_limit and never NaN or infinity (those become 0), so every renderer reads it.
inline constexpr double svg_number_limit = 1e9;
std::string svg_number(double value);

// A value for a label: four significant digits ("137.5", "1.2e+05", "nan").
std::string label_number(double value);

// Text from a map or a file name for an element or an attribute: made valid UTF-8, the five XML
// specials escaped, and the control characters XML 1.0 forbids replaced by U+FFFD. At most
// max_characters code points are kept (an ellipsis marks the cut).
std::string svg_text(std::string_view bytes, std::size_t max_characters = 120);

// A time in milliseconds for text: every digit of a parsed time ("-2147483647", "1500.5").
std::string time_text(double milliseconds);

// A count and its noun, singular for exactly one: "1 hit object", "0 breaks", "2 timing points".
// noun is the singular; each noun the pictures count takes a plain "s".
std::string count_text(std::uint64_t count, std::string_view noun);

// "#rrggbb" for 0x00RRGGBB.
std::string svg_colour(std::uint32_t rgb);

// "m:ss" (or "h:mm:ss", with a minus sign before zero) for a time in milliseconds.
std::string clock_time(double milliseconds);

// The start of a picture of width x height: the <svg> element, a style sheet holding
// style_rules (CSS, each rule ending in a newline) and the dark background. The caller closes
// the document with "</svg>\n".
std::string svg_document_start(double width, double height, std::string_view style_rules);

// A <text> element of css_class at (x, y); content is SVG text already (svg_text escapes).
std::string svg_text_element(double x, double y, std::string_view css_class,
                             std::string_view content);

// "Artist – Title [Version]", each part escaped and cut to 60 characters, the version only when
// there is one; "(untitled map)" when the map has neither artist nor title.
std::string map_heading(const BeatmapRecord &record);

} // namespace vesk::tool
