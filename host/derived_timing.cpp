#include "derived_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

namespace vesk::host {
namespace {

// The slider multiplier is in hundreds of path pixels per beat.
constexpr double pixels_per_beat_unit = 100.0;
// An inherited point's beat length -100/m asks for velocity multiplier m, kept to 0.1 .. 10.
constexpr double slowest_multiplier = 0.1, fastest_multiplier = 10.0;

template <typename Element> std::span<Element> elements(const ArraySlot &slot) {
  return {static_cast<Element *>(slot.data), slot.count};
}

bool sets_tempo(const TimingPoint &point) {
  return point.uninherited && std::isfinite(point.beat_length) && point.beat_length > 0;
}

double velocity_multiplier(const TimingPoint &point) {
  if (point.uninherited || !(point.beat_length < 0) || !std::isfinite(point.beat_length))
    return 1.0;
  return std::clamp(-100.0 / point.beat_length, slowest_multiplier, fastest_multiplier);
}

// Timing points in time order (file order among equal times), with, for each, the tempo point
// in force there: the last point that sets a tempo at or before it, else the first that does.
class TimingIndex {
public:
  explicit TimingIndex(std::span<const TimingPoint> points) : points_(points) {
    order_.resize(points.size());
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].time < points[b].time; });
    tempo_.resize(order_.size(), none);
    std::size_t current = none;
    for (std::size_t k = 0; k < order_.size(); ++k) {
      if (sets_tempo(points[order_[k]]))
        current = order_[k];
      if (first_tempo_ == none)
        first_tempo_ = current;
      tempo_[k] = current;
    }
  }

  // The last point (in time order) at or before time, or none.
  std::size_t last_at_or_before(double time) const {
    auto after = std::upper_bound(order_.begin(), order_.end(), time,
                                  [&](double t, std::size_t i) { return t < points_[i].time; });
    return after == order_.begin() ? none : std::size_t(after - order_.begin()) - 1;
  }

  double beat_length_at(double time) const {
    std::size_t k = last_at_or_before(time);
    std::size_t tempo = k == none || tempo_[k] == none ? first_tempo_ : tempo_[k];
    return tempo == none ? std::numeric_limits<double>::quiet_NaN() : points_[tempo].beat_length;
  }

  double velocity_multiplier_at(double time) const {
    std::size_t k = last_at_or_before(time);
    return k == none ? 1.0 : velocity_multiplier(points_[order_[k]]);
  }

  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

private:
  std::span<const TimingPoint> points_;
  std::vector<std::size_t> order_; // indexes of points_, by time
  std::vector<std::size_t> tempo_; // for order_[k]: index of the tempo point in force
  std::size_t first_tempo_ = none;
};

VeskSliderTiming time_slider(const TimingIndex &timing, const HitObject &object,
                             const SliderRecord &slider, double slider_multiplier) {
  VeskSliderTiming t{};
  t.start_time = object.start_time;
  t.beat_length = timing.beat_length_at(object.start_time);
  t.velocity_multiplier = timing.velocity_multiplier_at(object.start_time);
  double pixels_per_beat = pixels_per_beat_unit * slider_multiplier * t.velocity_multiplier;
  if (std::isfinite(t.beat_length) && pixels_per_beat > 0)
    t.span_duration = slider.pixel_length / pixels_per_beat * t.beat_length;
  t.duration = slider.repeats * t.span_duration;
  t.end_time = t.start_time + t.duration;
  return t;
}

void time_sliders(OwnedBeatmap &map, const TimingIndex &timing) {
  BeatmapRecord &r = map.record;
  auto sliders = elements<const SliderRecord>(r.sliders);
  map.slider_timings.assign(sliders.size(), VeskSliderTiming{});
  for (HitObject &object : elements<HitObject>(r.hit_objects)) {
    if (object.slider_index < 0)
      continue;
    VeskSliderTiming t =
        time_slider(timing, object, sliders[std::size_t(object.slider_index)], r.slider_multiplier);
    map.slider_timings[std::size_t(object.slider_index)] = t;
    object.end_time = t.end_time;
  }
  map.slider_timing = map.slider_timings.data();
}

// Time covered by the breaks inside [from, to], overlapping breaks counted once.
double break_time_within(std::span<const BreakPeriod> breaks, double from, double to) {
  std::vector<BreakPeriod> sorted(breaks.begin(), breaks.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const BreakPeriod &a, const BreakPeriod &b) { return a.start_time < b.start_time; });
  double total = 0, covered_until = from;
  for (const BreakPeriod &b : sorted) {
    double start = std::max(b.start_time, covered_until), end = std::min(b.end_time, to);
    if (end > start) {
      total += end - start;
      covered_until = end;
    }
  }
  return total;
}

void summarise_objects(const BeatmapRecord &r, VeskMapSummary &s) {
  auto objects = elements<const HitObject>(r.hit_objects);
  if (objects.empty())
    return;
  s.first_object_time = objects[0].start_time;
  s.length = objects[0].end_time;
  for (const HitObject &object : objects) {
    s.first_object_time = std::min(s.first_object_time, object.start_time);
    s.length = std::max(s.length, std::max(object.start_time, object.end_time));
  }
  s.break_time =
      break_time_within(elements<const BreakPeriod>(r.breaks), s.first_object_time, s.length);
  s.drain_time = std::max(0.0, s.length - s.first_object_time - s.break_time);
}

// Each tempo point holds until the next one, the last until the map's length.
void summarise_tempo(const BeatmapRecord &r, VeskMapSummary &s) {
  std::vector<TimingPoint> tempo;
  for (const TimingPoint &point : elements<const TimingPoint>(r.timing_points))
    if (sets_tempo(point))
      tempo.push_back(point);
  if (tempo.empty())
    return;
  std::stable_sort(tempo.begin(), tempo.end(),
                   [](const TimingPoint &a, const TimingPoint &b) { return a.time < b.time; });
  struct Held {
    double beat_length, time; // the time this tempo is in force
    std::size_t first;        // its first point, in time order
  };
  std::vector<Held> held;
  for (std::size_t i = 0; i < tempo.size(); ++i) {
    double until = i + 1 < tempo.size() ? tempo[i + 1].time : std::max(s.length, tempo[i].time);
    held.push_back({tempo[i].beat_length, until - tempo[i].time, i});
  }
  // Sum the time of equal tempos, keeping each tempo's first point.
  std::sort(held.begin(), held.end(), [](const Held &a, const Held &b) {
    return a.beat_length != b.beat_length ? a.beat_length < b.beat_length : a.first < b.first;
  });
  std::size_t kept = 0;
  for (std::size_t i = 1; i < held.size(); ++i) {
    if (held[i].beat_length == held[kept].beat_length)
      held[kept].time += held[i].time;
    else
      held[++kept] = held[i];
  }
  held.resize(kept + 1);
  // The first of the longest wins a tie, so a map whose objects all precede its tempo changes
  // still gets the tempo it starts with.
  auto main = std::min_element(held.begin(), held.end(), [](const Held &a, const Held &b) {
    return a.time != b.time ? a.time > b.time : a.first < b.first;
  });
  auto [fastest, slowest] = std::minmax_element(
      tempo.begin(), tempo.end(),
      [](const TimingPoint &a, const TimingPoint &b) { return a.beat_length < b.beat_length; });
  s.bpm_min = 60000.0 / slowest->beat_length;
  s.bpm_max = 60000.0 / fastest->beat_length;
  s.bpm_main = 60000.0 / main->beat_length;
}

} // namespace

void derive_timing(OwnedBeatmap &map) {
  TimingIndex timing(elements<const TimingPoint>(map.record.timing_points));
  time_sliders(map, timing);
  map.summary = VeskMapSummary{};
  summarise_objects(map.record, map.summary);
  summarise_tempo(map.record, map.summary);
}

} // namespace vesk::host
