#include "record_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "utf8_text.h"

namespace vesk::tool {
namespace {

void number(JsonWriter &out, double value) {
  if (std::isnan(value))
    out.value("NaN");
  else if (std::isinf(value))
    out.value(value > 0 ? "Infinity" : "-Infinity");
  else
    out.value(value);
}

// A float widened to double would print as 0.10000000149011612; going through the float's
// shortest text keeps 0.1, which reads back as the same float.
void number(JsonWriter &out, float value) {
  if (!std::isfinite(value))
    return number(out, static_cast<double>(value));
  char text[32];
  auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  out.value(std::strtod(text, nullptr));
}

template <typename Real> void number(JsonWriter &out, std::string_view name, Real value) {
  out.key(name);
  number(out, value);
}

void text(JsonWriter &out, std::string_view name, TextSpan span) {
  out.member(name, span.length == 0 ? std::string() : to_valid_utf8({span.data, span.length}));
}

void letter(JsonWriter &out, std::string_view name, std::uint8_t byte) {
  out.member(name, to_valid_utf8(std::string_view(reinterpret_cast<const char *>(&byte), 1)));
}

template <typename Element, typename Write>
void array(JsonWriter &out, std::string_view name, const ArraySlot &slot, Write write) {
  out.key(name);
  out.begin_array();
  for (const Element &element : std::span(static_cast<const Element *>(slot.data), slot.count))
    write(out, element);
  out.end_array();
}

void write_break(JsonWriter &out, const BreakPeriod &period) {
  out.begin_object();
  number(out, "start_time", period.start_time);
  number(out, "end_time", period.end_time);
  out.end_object();
}

void write_timing_point(JsonWriter &out, const TimingPoint &point) {
  out.begin_object();
  number(out, "time", point.time);
  number(out, "beat_length", point.beat_length);
  out.member("meter", point.meter);
  out.member("sample_set", point.sample_set);
  out.member("sample_index", point.sample_index);
  out.member("volume", point.volume);
  out.member("uninherited", point.uninherited);
  out.member("effects", point.effects);
  out.end_object();
}

void write_hit_object(JsonWriter &out, const HitObject &object) {
  out.begin_object();
  number(out, "x", object.x);
  number(out, "y", object.y);
  out.member("type", object.type);
  out.member("hit_sound", object.hit_sound);
  number(out, "start_time", object.start_time);
  number(out, "end_time", object.end_time);
  out.member("slider_index", object.slider_index);
  out.member("new_combo", object.new_combo);
  out.member("combo_skip", object.combo_skip);
  text(out, "hit_sample", object.hit_sample);
  out.end_object();
}

void write_slider(JsonWriter &out, const SliderRecord &slider) {
  out.begin_object();
  out.member("first_point", slider.first_point);
  out.member("point_count", slider.point_count);
  out.member("first_segment", slider.first_segment);
  out.member("segment_count", slider.segment_count);
  out.member("repeats", slider.repeats);
  letter(out, "curve_type", slider.curve_type);
  number(out, "pixel_length", slider.pixel_length);
  text(out, "edge_sounds", slider.edge_sounds);
  text(out, "edge_sets", slider.edge_sets);
  out.end_object();
}

// degree means nothing without has_degree and may then hold anything: null keeps the output
// reproducible.
void write_segment(JsonWriter &out, const PathSegment &segment) {
  out.begin_object();
  letter(out, "curve_type", segment.curve_type);
  out.key("degree");
  if (segment.has_degree)
    out.value(segment.degree);
  else
    out.value(nullptr);
  out.member("has_degree", segment.has_degree);
  out.member("first_point", segment.first_point);
  out.member("point_count", segment.point_count);
  out.end_object();
}

void write_point(JsonWriter &out, const PathPoint &point) {
  out.begin_object();
  number(out, "x", point.x);
  number(out, "y", point.y);
  out.end_object();
}

void write_general(JsonWriter &out, const BeatmapRecord &r) {
  out.member("format_version", r.format_version);
  text(out, "audio_filename", r.audio_filename);
  out.member("audio_lead_in", r.audio_lead_in);
  out.member("preview_time", r.preview_time);
  out.member("countdown", r.countdown);
  out.member("sample_set", r.sample_set);
  out.member("sample_volume", r.sample_volume);
  number(out, "stack_leniency", r.stack_leniency);
  out.member("mode", r.mode);
  out.member("letterbox_in_breaks", r.letterbox_in_breaks);
  out.member("widescreen_storyboard", r.widescreen_storyboard);
  out.member("epilepsy_warning", r.epilepsy_warning);
  out.member("special_style", r.special_style);
  out.member("use_skin_sprites", r.use_skin_sprites);
  out.member("samples_match_playback_rate", r.samples_match_playback_rate);
  out.member("countdown_offset", r.countdown_offset);
  text(out, "overlay_position", r.overlay_position);
  text(out, "skin_preference", r.skin_preference);
}

void write_editor_and_metadata(JsonWriter &out, const BeatmapRecord &r) {
  text(out, "bookmarks", r.bookmarks);
  number(out, "distance_spacing", r.distance_spacing);
  out.member("beat_divisor", r.beat_divisor);
  out.member("grid_size", r.grid_size);
  number(out, "timeline_zoom", r.timeline_zoom);
  text(out, "title", r.title);
  text(out, "title_unicode", r.title_unicode);
  text(out, "artist", r.artist);
  text(out, "artist_unicode", r.artist_unicode);
  text(out, "creator", r.creator);
  text(out, "version", r.version);
  text(out, "source", r.source);
  text(out, "tags", r.tags);
  out.member("beatmap_id", r.beatmap_id);
  out.member("beatmap_set_id", r.beatmap_set_id);
}

void write_difficulty_and_events(JsonWriter &out, const BeatmapRecord &r) {
  number(out, "hp_drain_rate", r.hp_drain_rate);
  number(out, "circle_size", r.circle_size);
  number(out, "overall_difficulty", r.overall_difficulty);
  number(out, "approach_rate", r.approach_rate);
  number(out, "slider_multiplier", r.slider_multiplier);
  number(out, "slider_tick_rate", r.slider_tick_rate);
  text(out, "background_file", r.background_file);
  text(out, "video_file", r.video_file);
}

void write_arrays(JsonWriter &out, const BeatmapRecord &r) {
  array<BreakPeriod>(out, "breaks", r.breaks, write_break);
  array<std::uint32_t>(out, "combo_colours", r.combo_colours,
                       [](JsonWriter &o, std::uint32_t colour) { o.value(colour); });
  array<TimingPoint>(out, "timing_points", r.timing_points, write_timing_point);
  array<HitObject>(out, "hit_objects", r.hit_objects, write_hit_object);
  array<SliderRecord>(out, "sliders", r.sliders, write_slider);
  array<PathSegment>(out, "slider_segments", r.slider_segments, write_segment);
  array<PathPoint>(out, "slider_points", r.slider_points, write_point);
  array<double>(out, "velocity_presets", r.velocity_presets,
                [](JsonWriter &o, double preset) { number(o, preset); });
}

void write_counters(JsonWriter &out, const BeatmapRecord &r) {
  out.member("fast_path_hit_object_count", r.fast_path_hit_object_count);
  out.member("slow_path_hit_object_count", r.slow_path_hit_object_count);
  out.member("invalid_value_count", r.invalid_value_count);
  out.member("ignored_event_count", r.ignored_event_count);
}

} // namespace

void write_record(JsonWriter &out, const BeatmapRecord &record) {
  out.begin_object();
  write_general(out, record);
  write_editor_and_metadata(out, record);
  write_difficulty_and_events(out, record);
  write_arrays(out, record);
  write_counters(out, record);
  out.end_object();
}

} // namespace vesk::tool
