// [Colours]: the combo colours Combo1 to Combo8, packed as 0x00RRGGBB, in line order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "implementation_types.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads [Colours] from begin (after its header); returns the next header's start, or end.
const char *read_colours_section(SectionInput input, const ColoursContext &context);

// One content line (terminator excluded): appends a combo colour, counts a bad value, or passes
// over a good value under another key. buffer_end, at or after the line's end, only bounds the
// block loads of the byte searches.
void parse_colour_line(const ColoursContext &context, const char *line, std::size_t length,
                       const char *buffer_end);

// "r,g,b" with components 0 to 255 and an optional fourth field that is not read; buffer_end as
// for parse_colour_line.
bool parse_rgb_triplet(const char *begin, const char *end, const char *buffer_end,
                       std::uint32_t &colour);

// Appends colour when the key is "Combo" followed by a number from 1 to 8.
void append_combo_colour(const char *key, const char *key_end, std::uint32_t colour,
                         const ColoursContext &context);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
