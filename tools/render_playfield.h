// vesk render --playfield: the hit objects of a time window, drawn on the 512 x 384 playfield.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vesk/engine.h"

namespace vesk::tool {

struct TimeWindow {
  double from = 0; // milliseconds, inclusive
  double to = 0;   // exclusive
};

inline constexpr double default_window_length = 10000;

// The window of default_window_length that holds the most hit object starts, opening at one of
// them (the earliest of equally dense windows). Only the bounds that are given are kept: one
// bound alone gets the other default_window_length away.
TimeWindow choose_window(const BeatmapRecord &record, std::optional<double> from,
                         std::optional<double> to);

// Playfield radius of a circle for a circle size: 32 at size 5, growing or shrinking linearly by
// 14 per cent of that per step (54.4 at 0, 9.6 at 10), never below 4; NaN counts as 5.
double circle_radius(double circle_size);

// Combo colour slot and number of every hit object, in the record's order: a new combo moves
// to the next colour, plus its combo skip, and starts again at 1.
struct ComboMark {
  std::uint32_t colour_slot = 0;
  std::uint32_t number = 1;
};
std::vector<ComboMark> combo_marks(const BeatmapRecord &record);

// The whole SVG document. file_name is shown in the header (escaped).
std::string render_playfield_svg(const BeatmapRecord &record, const TimeWindow &window,
                                 std::string_view file_name);

} // namespace vesk::tool
