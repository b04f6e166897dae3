// Runs the engine on one file as a host: sizes the arrays, sets the presets, makes the call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "vesk/engine.h"

namespace vesk::tool {

// The host's arrays for one slot, kept from file to file and grown only when a file needs more.
// Elements are left uninitialised: the engine writes each one it reports, and untouched pages
// of a large array cost no memory.
template <typename Element> class SlotBuffer {
public:
  void attach(ArraySlot &slot, std::uint64_t capacity) {
    if (capacity > capacity_) {
      capacity_ = std::max<std::uint64_t>(capacity, capacity_ + capacity_ / 2);
      elements_ = std::make_unique_for_overwrite<Element[]>(capacity_);
    }
    slot.data = elements_.get();
    slot.count = capacity;
  }

private:
  std::unique_ptr<Element[]> elements_;
  std::uint64_t capacity_ = 0;
};

// One per thread: the record and its arrays are reused for every file that thread parses.
class BeatmapParser {
public:
  explicit BeatmapParser(const EngineDescriptor &engine) : engine_(engine) {}

  // The record stays valid, and its spans point into bytes, until the next call. Throws
  // std::runtime_error if the engine reports more elements than an array could hold.
  const BeatmapRecord &parse(std::string_view bytes, std::uint64_t mask);

private:
  const EngineDescriptor &engine_;
  BeatmapRecord record_{};
  SlotBuffer<BreakPeriod> breaks_;
  SlotBuffer<std::uint32_t> combo_colours_;
  SlotBuffer<TimingPoint> timing_points_;
  SlotBuffer<HitObject> hit_objects_;
  SlotBuffer<SliderRecord> sliders_;
  SlotBuffer<PathSegment> slider_segments_;
  SlotBuffer<PathPoint> slider_points_;
  SlotBuffer<double> velocity_presets_;
};

} // namespace vesk::tool
