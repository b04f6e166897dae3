#include "record_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "utf8_text.h"

namespace vesk::tool {
namespace {

using Json = nlohmann::ordered_json;

Json number(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

// A float widened to double would print as 0.10000000149011612; going through the float's
// shortest text keeps 0.1, which reads back as the same float.
Json number(float value) {
  if (!std::isfinite(value))
    return number(static_cast<double>(value));
  char text[32];
  auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

Json text(TextSpan span) {
  return span.length == 0 ? std::string() : to_valid_utf8({span.data, span.length});
}

Json letter(std::uint8_t byte) {
  return to_valid_utf8(std::string_view(reinterpret_cast<const char *>(&byte), 1));
}

template <typename Element> std::span<const Element> elements(const ArraySlot &slot) {
  return {static_cast<const Element *>(slot.data), slot.count};
}

template <typename Element, typename Convert> Json array(const ArraySlot &slot, Convert convert) {
  Json list = Json::array();
  for (const Element &element : elements<Element>(slot))
    list.push_back(convert(element));
  return list;
}

Json break_json(const BreakPeriod &period) {
  return {{"start_time", number(period.start_time)}, {"end_time", number(period.end_time)}};
}

Json timing_point_json(const TimingPoint &point) {
  return {{"time", number(point.time)},
          {"beat_length", number(point.beat_length)},
          {"meter", point.meter},
          {"sample_set", point.sample_set},
          {"sample_index", point.sample_index},
          {"volume", point.volume},
          {"uninherited", point.uninherited},
          {"effects", point.effects}};
}

Json hit_object_json(const HitObject &object) {
  return {{"x", number(object.x)},
          {"y", number(object.y)},
          {"type", object.type},
          {"hit_sound", object.hit_sound},
          {"start_time", number(object.start_time)},
          {"end_time", number(object.end_time)},
          {"slider_index", object.slider_index},
          {"new_combo", object.new_combo},
          {"combo_skip", object.combo_skip},
          {"hit_sample", text(object.hit_sample)}};
}

Json slider_json(const SliderRecord &slider) {
  return {{"first_point", slider.first_point},
          {"point_count", slider.point_count},
          {"first_segment", slider.first_segment},
          {"segment_count", slider.segment_count},
          {"repeats", slider.repeats},
          {"curve_type", letter(slider.curve_type)},
          {"pixel_length", number(slider.pixel_length)},
          {"edge_sounds", text(slider.edge_sounds)},
          {"edge_sets", text(slider.edge_sets)}};
}

// degree means nothing without has_degree and may then hold anything: null keeps the output
// reproducible.
Json segment_json(const PathSegment &segment) {
  return {{"curve_type", letter(segment.curve_type)},
          {"degree", segment.has_degree ? Json(segment.degree) : Json(nullptr)},
          {"has_degree", segment.has_degree},
          {"first_point", segment.first_point},
          {"point_count", segment.point_count}};
}

Json point_json(const PathPoint &point) { return {{"x", number(point.x)}, {"y", number(point.y)}}; }

void add_general(Json &out, const BeatmapRecord &r) {
  out["format_version"] = r.format_version;
  out["audio_filename"] = text(r.audio_filename);
  out["audio_lead_in"] = r.audio_lead_in;
  out["preview_time"] = r.preview_time;
  out["countdown"] = r.countdown;
  out["sample_set"] = r.sample_set;
  out["sample_volume"] = r.sample_volume;
  out["stack_leniency"] = number(r.stack_leniency);
  out["mode"] = r.mode;
  out["letterbox_in_breaks"] = r.letterbox_in_breaks;
  out["widescreen_storyboard"] = r.widescreen_storyboard;
  out["epilepsy_warning"] = r.epilepsy_warning;
  out["special_style"] = r.special_style;
  out["use_skin_sprites"] = r.use_skin_sprites;
  out["samples_match_playback_rate"] = r.samples_match_playback_rate;
  out["countdown_offset"] = r.countdown_offset;
  out["overlay_position"] = text(r.overlay_position);
  out["skin_preference"] = text(r.skin_preference);
}

void add_editor_and_metadata(Json &out, const BeatmapRecord &r) {
  out["bookmarks"] = text(r.bookmarks);
  out["distance_spacing"] = number(r.distance_spacing);
  out["beat_divisor"] = r.beat_divisor;
  out["grid_size"] = r.grid_size;
  out["timeline_zoom"] = number(r.timeline_zoom);
  out["title"] = text(r.title);
  out["title_unicode"] = text(r.title_unicode);
  out["artist"] = text(r.artist);
  out["artist_unicode"] = text(r.artist_unicode);
  out["creator"] = text(r.creator);
  out["version"] = text(r.version);
  out["source"] = text(r.source);
  out["tags"] = text(r.tags);
  out["beatmap_id"] = r.beatmap_id;
  out["beatmap_set_id"] = r.beatmap_set_id;
}

void add_difficulty_and_events(Json &out, const BeatmapRecord &r) {
  out["hp_drain_rate"] = number(r.hp_drain_rate);
  out["circle_size"] = number(r.circle_size);
  out["overall_difficulty"] = number(r.overall_difficulty);
  out["approach_rate"] = number(r.approach_rate);
  out["slider_multiplier"] = number(r.slider_multiplier);
  out["slider_tick_rate"] = number(r.slider_tick_rate);
  out["background_file"] = text(r.background_file);
  out["video_file"] = text(r.video_file);
}

void add_arrays(Json &out, const BeatmapRecord &r) {
  out["breaks"] = array<BreakPeriod>(r.breaks, break_json);
  out["combo_colours"] = array<std::uint32_t>(r.combo_colours, [](std::uint32_t c) { return c; });
  out["timing_points"] = array<TimingPoint>(r.timing_points, timing_point_json);
  out["hit_objects"] = array<HitObject>(r.hit_objects, hit_object_json);
  out["sliders"] = array<SliderRecord>(r.sliders, slider_json);
  out["slider_segments"] = array<PathSegment>(r.slider_segments, segment_json);
  out["slider_points"] = array<PathPoint>(r.slider_points, point_json);
  out["velocity_presets"] = array<double>(r.velocity_presets, [](double v) { return number(v); });
}

void add_counters(Json &out, const BeatmapRecord &r) {
  out["fast_path_hit_object_count"] = r.fast_path_hit_object_count;
  out["slow_path_hit_object_count"] = r.slow_path_hit_object_count;
  out["invalid_value_count"] = r.invalid_value_count;
  out["ignored_event_count"] = r.ignored_event_count;
}

} // namespace

nlohmann::ordered_json record_to_json(const BeatmapRecord &record) {
  Json out = Json::object();
  add_general(out, record);
  add_editor_and_metadata(out, record);
  add_difficulty_and_events(out, record);
  add_arrays(out, record);
  add_counters(out, record);
  return out;
}

} // namespace vesk::tool
