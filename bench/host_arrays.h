// A benchmark host: one set of arrays, sized for the largest file it will parse, and a preset
// record that every parse starts from (the host's defaults and the arrays' capacities).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "vesk/engine.h"

namespace vesk::bench {

class HostArrays {
public:
  // Widens the arrays to the exact upper bounds of text: a line per element, and a '|' per slider
  // point or segment beside one segment per line.
  void reserve_for(std::string_view text) {
    std::uint64_t lines = 1, bars = 1;
    for (char c : text) {
      lines += c == '\n' || c == '\r';
      bars += c == '|';
    }
    lines_ = std::max(lines_, lines);
    bars_ = std::max(bars_, bars + lines);
  }
  void allocate() {
    breaks_.resize(lines_);
    colours_.resize(lines_);
    timing_points_.resize(lines_);
    hit_objects_.resize(lines_);
    sliders_.resize(lines_);
    segments_.resize(bars_);
    points_.resize(bars_);
    presets_.resize(64);
    std::memset(&preset_, 0, sizeof preset_);
    preset_.format_version = 14;
    preset_.stack_leniency = 0.7;
    preset_.circle_size = 5;
    preset_.overall_difficulty = 5;
    preset_.slider_multiplier = 1.4;
    preset_.slider_tick_rate = 1;
    preset_.breaks = {breaks_.data(), breaks_.size()};
    preset_.combo_colours = {colours_.data(), colours_.size()};
    preset_.timing_points = {timing_points_.data(), timing_points_.size()};
    preset_.hit_objects = {hit_objects_.data(), hit_objects_.size()};
    preset_.sliders = {sliders_.data(), sliders_.size()};
    preset_.slider_segments = {segments_.data(), segments_.size()};
    preset_.slider_points = {points_.data(), points_.size()};
    preset_.velocity_presets = {presets_.data(), presets_.size()};
  }
  // A fresh record for the next parse: the host's defaults and capacities.
  BeatmapRecord &fresh_record() {
    record_ = preset_;
    return record_;
  }

private:
  std::uint64_t lines_ = 0, bars_ = 0;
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
