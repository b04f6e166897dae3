// Turns bytes of a beatmap into text that is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vesk::tool {

// Valid UTF-8 is copied unchanged (a zero byte included). Each maximal invalid subsequence
// (a stray continuation byte, a truncated or overlong sequence, a surrogate, a code point
// above U+10FFFF) becomes one U+FFFD, the usual practice of UTF-8 decoders.
std::string to_valid_utf8(std::string_view bytes);

} // namespace vesk::tool
