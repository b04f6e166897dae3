// Small pieces shared by the two pictures of vesk render: numbers, escaped text, colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// "#rrggbb" for 0x00RRGGBB.
std::string svg_colour(std::uint32_t rgb);

// "m:ss" (or "h:mm:ss", with a minus sign before zero) for a time in milliseconds.
std::string clock_time(double milliseconds);

} // namespace vesk::tool
