// Turns bytes of a beatmap, or a file name, into text that is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vesk::tool {

// Valid UTF-8 is copied unchanged (a zero byte included). Each maximal invalid subsequence
// (a stray continuation byte, a truncated or overlong sequence, a surrogate, a code point
// above U+10FFFF) becomes one U+FFFD, the usual practice of UTF-8 decoders.
std::string to_valid_utf8(std::string_view bytes);

// Text safe to print on a terminal: control bytes (C0, DEL and the C1 controls, which start
// escape sequences) become \n, \t, \r, \e or \xHH (\u0080 to \u009f for C1 in UTF-8), bytes of
// invalid UTF-8 become \xHH and a backslash is doubled, so every name reads back unambiguously.
// Valid printable UTF-8 is copied.
std::string to_terminal_text(std::string_view bytes);

} // namespace vesk::tool
