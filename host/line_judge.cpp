#include "line_judge.h"

#include <algorithm>

namespace vesk::host {

template <typename Element>
void LineJudge::attach(ArraySlot &slot, std::vector<Element> &storage, std::uint64_t capacity) {
  storage.resize(std::max<std::uint64_t>(capacity, 1));
  slot.data = storage.data();
  slot.count = capacity;
}

LineJudge::Counts LineJudge::read(std::uint32_t section, std::string_view line) {
  text_ = version_line_ + "[" + vesk_section_name(section) + "]\n";
  text_.append(line);
  BeatmapRecord record;
  vesk_preset_defaults(&record);
  VeskArrayBounds room = vesk_measure_bounds(text_.data(), text_.size());
  attach(record.breaks, breaks_, room.breaks);
  attach(record.combo_colours, colours_, room.combo_colours);
  attach(record.timing_points, timing_points_, room.timing_points);
  attach(record.hit_objects, hit_objects_, room.hit_objects);
  attach(record.sliders, sliders_, room.sliders);
  attach(record.slider_segments, segments_, room.slider_segments);
  attach(record.slider_points, points_, room.slider_points);
  attach(record.velocity_presets, presets_, room.velocity_presets);
  engine_.parse_beatmap(text_.data(), text_.size(), &record, std::uint64_t(1) << section);
  return {record.invalid_value_count, record.ignored_event_count};
}

bool LineJudge::accepts(std::uint32_t section, std::string_view line) {
  Counts counts = read(section, line);
  return counts.invalid == 0 && counts.ignored == 0;
}

} // namespace vesk::host
