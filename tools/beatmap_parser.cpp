#include "beatmap_parser.h"

#include "array_sizing.h"

#include <stdexcept>
#include <string>

namespace vesk::tool {
namespace {

// A count above the capacity given would send every reader of the record off the array's end.
void verify_count(const ArraySlot &slot, std::uint64_t capacity, const char *name) {
  if (slot.count > capacity)
    throw std::runtime_error("engine reported " + std::to_string(slot.count) + " " + name +
                             " with room for " + std::to_string(capacity));
}

void verify_counts(const BeatmapRecord &r, const ArrayBounds &bounds) {
  verify_count(r.breaks, bounds.element_lines, "breaks");
  verify_count(r.combo_colours, bounds.element_lines, "combo colours");
  verify_count(r.timing_points, bounds.element_lines, "timing points");
  verify_count(r.hit_objects, bounds.element_lines, "hit objects");
  verify_count(r.sliders, bounds.element_lines, "sliders");
  verify_count(r.slider_segments, bounds.slider_segments, "slider segments");
  verify_count(r.slider_points, bounds.slider_points, "slider points");
  verify_count(r.velocity_presets, bounds.velocity_presets, "velocity presets");
}

} // namespace

const BeatmapRecord &BeatmapParser::parse(std::string_view bytes, std::uint64_t mask) {
  // The tool's presets are all zero (spans empty, flags false), so a field the file does not
  // set reads as 0; a file without a version line is read as format version 0.
  record_ = BeatmapRecord{};
  ArrayBounds bounds = measure_array_bounds(bytes);
  breaks_.attach(record_.breaks, bounds.element_lines);
  combo_colours_.attach(record_.combo_colours, bounds.element_lines);
  timing_points_.attach(record_.timing_points, bounds.element_lines);
  hit_objects_.attach(record_.hit_objects, bounds.element_lines);
  sliders_.attach(record_.sliders, bounds.element_lines);
  slider_segments_.attach(record_.slider_segments, bounds.slider_segments);
  slider_points_.attach(record_.slider_points, bounds.slider_points);
  velocity_presets_.attach(record_.velocity_presets, bounds.velocity_presets);
  engine_.parse_beatmap(bytes.data(), bytes.size(), &record_, mask);
  verify_counts(record_, bounds);
  return record_;
}

} // namespace vesk::tool
