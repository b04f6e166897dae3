// The storage of the eight arrays a record's slots point into, with the capacities
// vesk_measure_bounds gives: how libvesk gives room to every parse, whether it keeps the result or
// reads one line.
#pragma once

#include <cstdint>
#include <memory>

#include "vesk/vesk.h"

namespace vesk::host {

class RecordStorage {
public:
  // Points record's eight slots at storage of room's capacities. Storage only grows, so parsing
  // one small input after another allocates only when a larger one comes.
  void attach(BeatmapRecord &record, const VeskArrayBounds &room);

private:
  // Elements are left uninitialised: the engine writes each one it reports, and untouched pages
  // of a large array cost no memory.
  template <typename Element> struct Storage {
    std::unique_ptr<Element[]> elements;
    std::uint64_t capacity = 0;
    void attach(ArraySlot &slot, std::uint64_t count);
  };

  Storage<BreakPeriod> breaks_;
  Storage<std::uint32_t> combo_colours_;
  Storage<TimingPoint> timing_points_;
  Storage<HitObject> hit_objects_;
  Storage<SliderRecord> sliders_;
  Storage<PathSegment> slider_segments_;
  Storage<PathPoint> slider_points_;
  Storage<double> velocity_presets_;
};

} // namespace vesk::host
