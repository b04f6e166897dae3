// The record's arrays as typed spans: an ArraySlot holds count elements of the type its field's
// comment names, at data.
#pragma once

#include <cstdint>
#include <span>

#include "vesk/engine.h"

namespace vesk::tool {

template <typename Element> std::span<const Element> elements(const ArraySlot &slot) {
  return {static_cast<const Element *>(slot.data), static_cast<std::size_t>(slot.count)};
}

inline std::span<const BreakPeriod> breaks(const BeatmapRecord &record) {
  return elements<BreakPeriod>(record.breaks);
}

inline std::span<const std::uint32_t> combo_colours(const BeatmapRecord &record) {
  return elements<std::uint32_t>(record.combo_colours);
}

inline std::span<const TimingPoint> timing_points(const BeatmapRecord &record) {
  return elements<TimingPoint>(record.timing_points);
}

inline std::span<const HitObject> hit_objects(const BeatmapRecord &record) {
  return elements<HitObject>(record.hit_objects);
}

} // namespace vesk::tool
