// A benchmark host: one set of arrays, sized for the largest file it will parse, and a preset
// record that every parse starts from (libvesk's defaults and the arrays' capacities).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vesk/engine.h"
#include "vesk/vesk.h"

namespace vesk::bench {

class HostArrays {
public:
  // Widens every array to libvesk's bound for text, so that no parse of it runs out of room.
  void reserve_for(std::string_view text) {
    VeskArrayBounds room = vesk_measure_bounds(text.data(), text.size());
    widen(room_.breaks, room.breaks);
    widen(room_.combo_colours, room.combo_colours);
    widen(room_.timing_points, room.timing_points);
    widen(room_.hit_objects, room.hit_objects);
    widen(room_.sliders, room.sliders);
    widen(room_.slider_segments, room.slider_segments);
    widen(room_.slider_points, room.slider_points);
    widen(room_.velocity_presets, room.velocity_presets);
  }
  // Allocates the arrays reserved so far and points the preset's slots at them.
  void allocate() {
    vesk_preset_defaults(&preset_);
    attach(preset_.breaks, breaks_, room_.breaks);
    attach(preset_.combo_colours, colours_, room_.combo_colours);
    attach(preset_.timing_points, timing_points_, room_.timing_points);
    attach(preset_.hit_objects, hit_objects_, room_.hit_objects);
    attach(preset_.sliders, sliders_, room_.sliders);
    attach(preset_.slider_segments, segments_, room_.slider_segments);
    attach(preset_.slider_points, points_, room_.slider_points);
    attach(preset_.velocity_presets, presets_, room_.velocity_presets);
  }
  // A fresh record for the next parse: the host's defaults and capacities.
  BeatmapRecord &fresh_record() {
    record_ = preset_;
    return record_;
  }

private:
  static void widen(std::uint64_t &capacity, std::uint64_t bound) {
    capacity = std::max(capacity, bound);
  }
  template <typename Element>
  static void attach(ArraySlot &slot, std::vector<Element> &storage, std::uint64_t capacity) {
    storage.resize(capacity);
    slot.data = storage.data();
    slot.count = capacity;
  }

  VeskArrayBounds room_{};
  std::vector<BreakPeriod> breaks_;
  std::vector<std::uint32_t> colours_;
  std::vector<TimingPoint> timing_points_;
  std::vector<HitObject> hit_objects_;
  std::vector<SliderRecord> sliders_;
  std::vector<PathSegment> segments_;
  std::vector<PathPoint> points_;
  std::vector<double> presets_;
  BeatmapRecord preset_{};
  BeatmapRecord record_{};
};

} // namespace vesk::bench
