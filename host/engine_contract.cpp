/*
 * Checks the record an engine filled in against the host's limits and returns the first problem as
 * text, or nothing. contract_violation runs three checks in order: each array count against the
 * room given for it, then each text span against the input buffer, then each slider index and each
 * slider's point and segment run against the arrays they index. The span and index checks walk the
 * arrays through their counts, so they run only after the counts have passed.
 */
#include "engine_contract.h"

#include <array>
#include <cstdint>
#include <span>

namespace vesk::host {
namespace {

std::optional<std::string> count_violation(const BeatmapRecord &r, const VeskArrayBounds &room) {
  struct Slot {
    const ArraySlot &slot;
    std::uint64_t capacity;
    const char *name;
  };
  // Eight arrays, each paired with its room; a count above the room means the engine claims more
  // elements than the buffer holds.
  const std::array<Slot, 8> slots = {
      {{r.breaks, room.breaks, "breaks"},
       {r.combo_colours, room.combo_colours, "combo colours"},
       {r.timing_points, room.timing_points, "timing points"},
       {r.hit_objects, room.hit_objects, "hit objects"},
       {r.sliders, room.sliders, "sliders"},
       {r.slider_segments, room.slider_segments, "slider segments"},
       {r.slider_points, room.slider_points, "slider points"},
       {r.velocity_presets, room.velocity_presets, "velocity presets"}}};
  for (const Slot &s : slots)
    if (s.slot.count > s.capacity)
      return "engine reported a count of " + std::to_string(s.slot.count) + " for " + s.name +
             " with room for " + std::to_string(s.capacity);
  return std::nullopt;
}

class SpanCheck {
public:
  explicit SpanCheck(const VeskBeatmap &map)
      : begin_(reinterpret_cast<std::uintptr_t>(map.input)), end_(begin_ + map.input_length) {}
  // An empty span's pointer means nothing; a non-empty one must lie inside the input.
  bool inside(const TextSpan &span) const {
    if (span.length == 0)
      return true;
    auto at = reinterpret_cast<std::uintptr_t>(span.data);
    // Compared as length <= end_ - at so no sum can wrap: with 100 input bytes starting at 1000, a
    // span at 1090 may be at most 10 long.
    return at >= begin_ && at <= end_ && span.length <= end_ - at;
  }

private:
  std::uintptr_t begin_, end_; // as integers: the span may point anywhere
};

template <typename Element> std::span<const Element> elements(const ArraySlot &slot) {
  return {static_cast<const Element *>(slot.data), slot.count};
}

std::string outside(const char *field) {
  return std::string("engine returned a text span outside the input (") + field + ")";
}

std::optional<std::string> span_violation(const VeskBeatmap &map) {
  const BeatmapRecord &r = map.record;
  SpanCheck check(map);
  struct Named {
    const TextSpan &span;
    const char *name;
  };
  const Named fields[] = {
      {r.audio_filename, "audio_filename"},
      {r.overlay_position, "overlay_position"},
      {r.skin_preference, "skin_preference"},
      {r.bookmarks, "bookmarks"},
      {r.title, "title"},
      {r.title_unicode, "title_unicode"},
      {r.artist, "artist"},
      {r.artist_unicode, "artist_unicode"},
      {r.creator, "creator"},
      {r.version, "version"},
      {r.source, "source"},
      {r.tags, "tags"},
      {r.background_file, "background_file"},
      {r.video_file, "video_file"},
  };
  for (const Named &field : fields)
    if (!check.inside(field.span))
      return outside(field.name);
  // Every hit object's sample span is checked, not only those of sliders.
  for (const HitObject &object : elements<HitObject>(r.hit_objects))
    if (!check.inside(object.hit_sample))
      return outside("hit_sample");
  for (const SliderRecord &slider : elements<SliderRecord>(r.sliders)) {
    if (!check.inside(slider.edge_sounds))
      return outside("edge_sounds");
    if (!check.inside(slider.edge_sets))
      return outside("edge_sets");
  }
  return std::nullopt;
}

// first + count within size, without overflow.
bool run_fits(std::uint64_t first, std::uint64_t count, std::uint64_t size) {
  return first <= size && count <= size - first;
}

std::optional<std::string> index_violation(const BeatmapRecord &r) {
  for (const HitObject &object : elements<HitObject>(r.hit_objects))
    if (object.slider_index < -1 ||
        (object.slider_index >= 0 && std::uint64_t(object.slider_index) >= r.sliders.count))
      return "engine returned a hit object's slider index " + std::to_string(object.slider_index) +
             " of " + std::to_string(r.sliders.count) + " sliders";
  for (const SliderRecord &slider : elements<SliderRecord>(r.sliders)) {
    // run_fits never forms first + count: first 10 and count 5 among 12 points fails because 5 >
    // 2.
    if (!run_fits(slider.first_point, slider.point_count, r.slider_points.count))
      return "engine returned a slider's points beyond the slider_points array";
    if (!run_fits(slider.first_segment, slider.segment_count, r.slider_segments.count))
      return "engine returned a slider's segments beyond the slider_segments array";
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> contract_violation(const OwnedBeatmap &map,
                                              const VeskArrayBounds &room) {
  if (std::optional<std::string> problem = count_violation(map.record, room))
    return problem;
  if (std::optional<std::string> problem = span_violation(map))
    return problem;
  return index_violation(map.record);
}

} // namespace vesk::host
