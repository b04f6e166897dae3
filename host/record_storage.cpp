/*
 * Each of the eight typed stores reallocates only when a parse needs more elements than it already
 * holds. It then points the matching record slot at its storage and sets the requested count.
 */
#include "record_storage.h"

namespace vesk::host {

template <typename Element>
void RecordStorage::Storage<Element>::attach(ArraySlot &slot, std::uint64_t count) {
  // A fresh store allocates even for a count of 0, so slot.data is set for an empty array too; a
  // smaller count reuses the old block.
  if (!elements || count > capacity) {
    elements = std::make_unique_for_overwrite<Element[]>(count);
    capacity = count;
  }
  slot.data = elements.get();
  slot.count = count;
}

void RecordStorage::attach(BeatmapRecord &record, const VeskArrayBounds &room) {
  breaks_.attach(record.breaks, room.breaks);
  combo_colours_.attach(record.combo_colours, room.combo_colours);
  timing_points_.attach(record.timing_points, room.timing_points);
  hit_objects_.attach(record.hit_objects, room.hit_objects);
  sliders_.attach(record.sliders, room.sliders);
  slider_segments_.attach(record.slider_segments, room.slider_segments);
  slider_points_.attach(record.slider_points, room.slider_points);
  velocity_presets_.attach(record.velocity_presets, room.velocity_presets);
}

} // namespace vesk::host
