// A BeatmapRecord together with the host arrays that its slots point to, and a field-by-field
// comparison of two parses. Used by the whole-file differential test and by the fuzzers: two parses
// of the same bytes must agree bit for bit in every field and every stored element.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/engine.h"
#include "vesk/vesk.h"

namespace vesk::test {

// Element capacities of the eight slots, in record order.
struct Capacities {
  std::uint64_t breaks = 0;
  std::uint64_t combo_colours = 0;
  std::uint64_t timing_points = 0;
  std::uint64_t hit_objects = 0;
  std::uint64_t sliders = 0;
  std::uint64_t slider_segments = 0;
  std::uint64_t slider_points = 0;
  std::uint64_t velocity_presets = 0;
};

// Capacities that no parse of text can exhaust: libvesk's bounds, as a host gives them.
inline Capacities capacities_for(std::string_view text) {
  VeskArrayBounds room = vesk_measure_bounds(text.data(), text.size());
  return {room.breaks,  room.combo_colours,   room.timing_points, room.hit_objects,
          room.sliders, room.slider_segments, room.slider_points, room.velocity_presets};
}

// The host side of one parse. Each array has kGuardElements spare elements after its capacity,
// filled with a known byte, so a write at or beyond the capacity shows.
class ParseTarget {
public:
  static constexpr std::size_t kGuardElements = 2;
  static constexpr unsigned char kFill = 0xA5;

  ParseTarget(const Capacities &capacities, const BeatmapRecord &preset) {
    reset(capacities, preset);
  }
  ParseTarget(const ParseTarget &) = delete;
  ParseTarget &operator=(const ParseTarget &) = delete;

  // Ready for another parse; the arrays keep their storage when it is large enough, so a fuzzer
  // that reuses one target allocates nothing per run.
  void reset(const Capacities &capacities, const BeatmapRecord &preset) {
    record = preset;
    attach(record.breaks, breaks_, capacities.breaks, sizeof(BreakPeriod));
    attach(record.combo_colours, colours_, capacities.combo_colours, sizeof(std::uint32_t));
    attach(record.timing_points, timing_points_, capacities.timing_points, sizeof(TimingPoint));
    attach(record.hit_objects, hit_objects_, capacities.hit_objects, sizeof(HitObject));
    attach(record.sliders, sliders_, capacities.sliders, sizeof(SliderRecord));
    attach(record.slider_segments, segments_, capacities.slider_segments, sizeof(PathSegment));
    attach(record.slider_points, points_, capacities.slider_points, sizeof(PathPoint));
    attach(record.velocity_presets, presets_, capacities.velocity_presets, sizeof(double));
    capacities_ = capacities;
    preset_ = record;
  }

  BeatmapRecord record;

  template <class T> const T *array(const ArraySlot &slot) const {
    return static_cast<const T *>(slot.data);
  }

  // What the host can check after any parse: slot pointers and reserved bytes untouched, counts
  // within capacities, nothing written past a capacity. Empty when all holds.
  std::string check_host_contract() const {
    const ArraySlot *slots = &record.breaks;
    const ArraySlot *before = &preset_.breaks;
    const std::uint64_t *caps = &capacities_.breaks;
    const std::vector<unsigned char> *storage[] = {&breaks_,      &colours_, &timing_points_,
                                                   &hit_objects_, &sliders_, &segments_,
                                                   &points_,      &presets_};
    static constexpr const char *names[] = {"breaks",        "combo_colours",   "timing_points",
                                            "hit_objects",   "sliders",         "slider_segments",
                                            "slider_points", "velocity_presets"};
    for (int i = 0; i < 8; ++i) {
      if (slots[i].data != before[i].data)
        return std::string(names[i]) + ": slot pointer changed";
      if (slots[i].count > caps[i])
        return std::string(names[i]) + ": count " + std::to_string(slots[i].count) +
               " above capacity " + std::to_string(caps[i]);
      const std::vector<unsigned char> &bytes = *storage[i];
      std::size_t element = bytes.size() / (caps[i] + kGuardElements);
      for (std::size_t b = caps[i] * element; b < bytes.size(); ++b)
        if (bytes[b] != kFill)
          return std::string(names[i]) + ": written beyond its capacity";
    }
    if (std::memcmp(record.reserved, preset_.reserved, sizeof record.reserved) != 0)
      return "reserved bytes changed";
    return {};
  }

private:
  static void attach(ArraySlot &slot, std::vector<unsigned char> &storage, std::uint64_t capacity,
                     std::size_t element) {
    storage.assign((capacity + kGuardElements) * element, kFill);
    slot.data = storage.data();
    slot.count = capacity;
  }

  std::vector<unsigned char> breaks_, colours_, timing_points_, hit_objects_, sliders_, segments_,
      points_, presets_;
  Capacities capacities_;
  BeatmapRecord preset_;
};

namespace detail {

template <class T> bool same_bits(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Span positions as offsets from the start of the buffer each parse read, so that two parses of
// copies of the same bytes compare equal. A null pointer stays distinct from every offset.
inline std::string span_text(const TextSpan &span, const char *base) {
  if (span.data == nullptr)
    return "(null, " + std::to_string(span.length) + ")";
  auto offset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(span.data) -
                                          reinterpret_cast<std::uintptr_t>(base));
  return "(@" + std::to_string(offset) + ", " + std::to_string(span.length) + ")";
}

class Comparison {
public:
  Comparison(const char *base_a, const char *base_b) : base_a_(base_a), base_b_(base_b) {}
  std::string first_difference;

  template <class T> void scalar(const char *where, const T &a, const T &b) {
    if (first_difference.empty() && !same_bits(a, b))
      first_difference = std::string(where) + " differs";
  }
  void span(const char *where, const TextSpan &a, const TextSpan &b) {
    if (!first_difference.empty())
      return;
    std::string ta = span_text(a, base_a_), tb = span_text(b, base_b_);
    if (ta != tb)
      first_difference = std::string(where) + ": " + ta + " vs " + tb;
  }
  void at(const char *array, std::uint64_t index) {
    if (!first_difference.empty() && context_.empty())
      context_ = std::string(array) + "[" + std::to_string(index) + "].";
  }
  std::string result() const { return context_ + first_difference; }

private:
  const char *base_a_;
  const char *base_b_;
  std::string context_;
};

} // namespace detail

// Compares two parses of the same bytes (base_a and base_b are the starts of the buffers that
// each read). Every field and every stored element must be bit-identical, the four counters
// included. Returns a description of the first difference, or empty.
inline std::string compare_parses(const ParseTarget &ta, const char *base_a, const ParseTarget &tb,
                                  const char *base_b) {
  const BeatmapRecord &a = ta.record, &b = tb.record;
  detail::Comparison c(base_a, base_b);
#define VESK_SCALAR(field) c.scalar(#field, a.field, b.field)
#define VESK_SPAN(field) c.span(#field, a.field, b.field)
  VESK_SCALAR(format_version);
  VESK_SPAN(audio_filename);
  VESK_SCALAR(audio_lead_in);
  VESK_SCALAR(preview_time);
  VESK_SCALAR(countdown);
  VESK_SCALAR(sample_set);
  VESK_SCALAR(sample_volume);
  VESK_SCALAR(stack_leniency);
  VESK_SCALAR(mode);
  VESK_SCALAR(letterbox_in_breaks);
  VESK_SCALAR(widescreen_storyboard);
  VESK_SCALAR(epilepsy_warning);
  VESK_SCALAR(special_style);
  VESK_SCALAR(use_skin_sprites);
  VESK_SCALAR(samples_match_playback_rate);
  VESK_SCALAR(countdown_offset);
  VESK_SPAN(overlay_position);
  VESK_SPAN(skin_preference);
  VESK_SPAN(bookmarks);
  VESK_SCALAR(distance_spacing);
  VESK_SCALAR(beat_divisor);
  VESK_SCALAR(grid_size);
  VESK_SCALAR(timeline_zoom);
  VESK_SPAN(title);
  VESK_SPAN(title_unicode);
  VESK_SPAN(artist);
  VESK_SPAN(artist_unicode);
  VESK_SPAN(creator);
  VESK_SPAN(version);
  VESK_SPAN(source);
  VESK_SPAN(tags);
  VESK_SCALAR(beatmap_id);
  VESK_SCALAR(beatmap_set_id);
  VESK_SCALAR(hp_drain_rate);
  VESK_SCALAR(circle_size);
  VESK_SCALAR(overall_difficulty);
  VESK_SCALAR(approach_rate);
  VESK_SCALAR(slider_multiplier);
  VESK_SCALAR(slider_tick_rate);
  VESK_SPAN(background_file);
  VESK_SPAN(video_file);
  VESK_SCALAR(breaks.count);
  VESK_SCALAR(combo_colours.count);
  VESK_SCALAR(timing_points.count);
  VESK_SCALAR(hit_objects.count);
  VESK_SCALAR(sliders.count);
  VESK_SCALAR(slider_segments.count);
  VESK_SCALAR(slider_points.count);
  VESK_SCALAR(velocity_presets.count);
  VESK_SCALAR(reserved);
  VESK_SCALAR(fast_path_hit_object_count);
  VESK_SCALAR(slow_path_hit_object_count);
  VESK_SCALAR(invalid_value_count);
  VESK_SCALAR(ignored_event_count);
#undef VESK_SCALAR
#undef VESK_SPAN
  if (!c.first_difference.empty())
    return c.result();

    // Elements up to the common count; bytes past the count are not part of the result.
#define VESK_ELEMENTS(slot, Type, compare_fields)                                                  \
  for (std::uint64_t i = 0; i < a.slot.count && c.first_difference.empty(); ++i) {                 \
    const Type &x = ta.array<Type>(a.slot)[i];                                                     \
    const Type &y = tb.array<Type>(b.slot)[i];                                                     \
    compare_fields;                                                                                \
    c.at(#slot, i);                                                                                \
  }
#define F(field) c.scalar(#field, x.field, y.field)
#define S(field) c.span(#field, x.field, y.field)
  VESK_ELEMENTS(breaks, BreakPeriod, (F(start_time), F(end_time)));
  VESK_ELEMENTS(combo_colours, std::uint32_t, c.scalar("value", x, y));
  VESK_ELEMENTS(timing_points, TimingPoint,
                (F(time), F(beat_length), F(meter), F(sample_set), F(sample_index), F(volume),
                 F(uninherited), F(effects)));
  VESK_ELEMENTS(hit_objects, HitObject,
                (F(x), F(y), F(type), F(hit_sound), F(start_time), F(end_time), F(slider_index),
                 F(new_combo), F(combo_skip), S(hit_sample)));
  VESK_ELEMENTS(sliders, SliderRecord,
                (F(first_point), F(point_count), F(first_segment), F(segment_count), F(repeats),
                 F(curve_type), F(pixel_length), S(edge_sounds), S(edge_sets)));
  // degree means something only with has_degree.
  VESK_ELEMENTS(slider_segments, PathSegment,
                (F(curve_type), F(has_degree), (x.has_degree ? F(degree) : void()), F(first_point),
                 F(point_count)));
  VESK_ELEMENTS(slider_points, PathPoint, (F(x), F(y)));
  VESK_ELEMENTS(velocity_presets, double, c.scalar("value", x, y));
#undef F
#undef S
#undef VESK_ELEMENTS
  return c.result();
}

// Two parses of the very same buffer (spans then hold the same pointers): every stored element
// must match byte for byte, padding included, since the engines promise zero padding on every
// path and a host may compare records whole. Call after compare_parses found the counts equal.
// Returns the first element that differs, or empty.
inline std::string compare_element_bytes(const ParseTarget &ta, const ParseTarget &tb) {
  const ArraySlot *a = &ta.record.breaks, *b = &tb.record.breaks;
  static constexpr std::size_t sizes[] = {
      sizeof(BreakPeriod),  sizeof(std::uint32_t), sizeof(TimingPoint), sizeof(HitObject),
      sizeof(SliderRecord), sizeof(PathSegment),   sizeof(PathPoint),   sizeof(double)};
  static constexpr const char *names[] = {"breaks",        "combo_colours",   "timing_points",
                                          "hit_objects",   "sliders",         "slider_segments",
                                          "slider_points", "velocity_presets"};
  for (int i = 0; i < 8; ++i) {
    const auto *x = static_cast<const unsigned char *>(a[i].data);
    const auto *y = static_cast<const unsigned char *>(b[i].data);
    const std::uint64_t count = a[i].count < b[i].count ? a[i].count : b[i].count;
    for (std::uint64_t e = 0; e < count; ++e)
      if (std::memcmp(x + e * sizes[i], y + e * sizes[i], sizes[i]) != 0)
        return std::string(names[i]) + "[" + std::to_string(e) + "]: bytes differ";
  }
  return {};
}

namespace detail {

inline bool span_within(const TextSpan &span, const char *data, std::size_t len) {
  if (span.length == 0)
    return true; // an empty span's pointer means nothing
  auto start = reinterpret_cast<std::uintptr_t>(span.data);
  auto base = reinterpret_cast<std::uintptr_t>(data);
  return start >= base && start - base <= len && span.length <= len - (start - base);
}

inline bool is_curve_letter(std::uint8_t c) { return c == 'B' || c == 'C' || c == 'L' || c == 'P'; }

} // namespace detail

// Invariants of any parse of [data, data + len): non-empty spans lie inside the input, indexes
// between the arrays hold, and stored values keep their documented ranges. Record spans that
// the parse did not write keep their preset, which must be empty. Empty when all holds.
inline std::string check_consistency(const ParseTarget &t, const char *data, std::size_t len) {
  const BeatmapRecord &r = t.record;
  const TextSpan *record_spans[] = {
      &r.audio_filename,  &r.overlay_position, &r.skin_preference, &r.bookmarks,
      &r.title,           &r.title_unicode,    &r.artist,          &r.artist_unicode,
      &r.creator,         &r.version,          &r.source,          &r.tags,
      &r.background_file, &r.video_file};
  for (const TextSpan *span : record_spans)
    if (!detail::span_within(*span, data, len))
      return "a record span lies outside the input";
  for (std::uint64_t i = 0; i < r.breaks.count; ++i) {
    const BreakPeriod &b = t.array<BreakPeriod>(r.breaks)[i];
    if (!(b.end_time >= b.start_time))
      return "breaks[" + std::to_string(i) + "] ends before it starts";
  }
  for (std::uint64_t i = 0; i < r.combo_colours.count; ++i)
    if (t.array<std::uint32_t>(r.combo_colours)[i] > 0xFFFFFFu)
      return "combo_colours[" + std::to_string(i) + "] has a top byte";
  for (std::uint64_t i = 0; i < r.timing_points.count; ++i)
    if (t.array<TimingPoint>(r.timing_points)[i].sample_set > 3)
      return "timing_points[" + std::to_string(i) + "] has a sample set above 3";
  for (std::uint64_t i = 0; i < r.hit_objects.count; ++i) {
    const HitObject &h = t.array<HitObject>(r.hit_objects)[i];
    std::string where = "hit_objects[" + std::to_string(i) + "]";
    if (!detail::span_within(h.hit_sample, data, len))
      return where + ".hit_sample lies outside the input";
    if (h.slider_index < -1 ||
        (h.slider_index >= 0 && std::uint64_t(h.slider_index) >= r.sliders.count))
      return where + ".slider_index out of range";
    if (h.combo_skip > 7)
      return where + ".combo_skip above 7";
  }
  for (std::uint64_t i = 0; i < r.sliders.count; ++i) {
    const SliderRecord &s = t.array<SliderRecord>(r.sliders)[i];
    std::string where = "sliders[" + std::to_string(i) + "]";
    if (std::uint64_t(s.first_point) + s.point_count > r.slider_points.count)
      return where + " points out of range";
    if (std::uint64_t(s.first_segment) + s.segment_count > r.slider_segments.count)
      return where + " segments out of range";
    if (!detail::is_curve_letter(s.curve_type))
      return where + ".curve_type is not a curve letter";
    if (s.repeats < 1 || !(s.pixel_length >= 0))
      return where + " has repeats below 1 or a negative length";
    if (!detail::span_within(s.edge_sounds, data, len) ||
        !detail::span_within(s.edge_sets, data, len))
      return where + " has an edge span outside the input";
  }
  for (std::uint64_t i = 0; i < r.slider_segments.count; ++i)
    if (!detail::is_curve_letter(t.array<PathSegment>(r.slider_segments)[i].curve_type))
      return "slider_segments[" + std::to_string(i) + "].curve_type is not a curve letter";
  return {};
}

// The presets of every parse libvesk makes, but for the reserved bytes and two fields whose
// default is 0: set otherwise, a reader that writes them where it should leave the preset shows.
// Tests vary them further.
inline BeatmapRecord typical_preset() {
  BeatmapRecord r;
  vesk_preset_defaults(&r);
  r.sample_set = 1;
  r.grid_size = 4;
  for (std::size_t i = 0; i < sizeof r.reserved; ++i)
    r.reserved[i] = static_cast<std::uint8_t>(0x5A ^ i);
  return r;
}

} // namespace vesk::test
