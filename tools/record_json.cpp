/*
 * Turns an engine's beatmap record, its map summary and its per-slider timings into JSON through
 * tables. Each JsonField pairs a key with a writer: member<> for a plain field, letter_member<>
 * for the curve-type fields, or a function such as write_degree. Arrays held in ArraySlots go
 * through object_array, which takes the element type from its table, or through value_array for
 * numbers. write_record, write_map_summary and write_slider_timing are the entry points; each
 * writes one JSON value, so it must follow a key or stand where a value may go.
 */
#include "record_json.h"

#include <cstdint>
#include <span>
#include <type_traits>

#include "json_fields.h"
#include "record_arrays.h"

namespace vesk::tool {
namespace {

// degree means nothing without has_degree and may then hold anything: null keeps the output
// reproducible.
void write_degree(JsonWriter &out, const PathSegment &segment) {
  // For example, a segment with has_degree false writes "degree": null, whatever bytes degree
  // holds.
  if (segment.has_degree)
    out.value(segment.degree);
  else
    out.value(nullptr);
}

// The elements' tables, in each struct's order.
constexpr JsonField<BreakPeriod> break_fields[] = {
    {"start_time", member<&BreakPeriod::start_time>},
    {"end_time", member<&BreakPeriod::end_time>},
};

// The keys form the output's schema: changing one changes what every inspect document calls that
// field.
constexpr JsonField<TimingPoint> timing_point_fields[] = {
    {"time", member<&TimingPoint::time>},
    {"beat_length", member<&TimingPoint::beat_length>},
    {"meter", member<&TimingPoint::meter>},
    {"sample_set", member<&TimingPoint::sample_set>},
    {"sample_index", member<&TimingPoint::sample_index>},
    {"volume", member<&TimingPoint::volume>},
    {"uninherited", member<&TimingPoint::uninherited>},
    {"effects", member<&TimingPoint::effects>},
};

constexpr JsonField<HitObject> hit_object_fields[] = {
    {"x", member<&HitObject::x>},
    {"y", member<&HitObject::y>},
    {"type", member<&HitObject::type>},
    {"hit_sound", member<&HitObject::hit_sound>},
    {"start_time", member<&HitObject::start_time>},
    {"end_time", member<&HitObject::end_time>},
    {"slider_index", member<&HitObject::slider_index>},
    {"new_combo", member<&HitObject::new_combo>},
    {"combo_skip", member<&HitObject::combo_skip>},
    {"hit_sample", member<&HitObject::hit_sample>},
};

// curve_type goes through letter_member, not member, unlike the numeric fields around it;
// PathSegment's curve_type does the same.
constexpr JsonField<SliderRecord> slider_fields[] = {
    {"first_point", member<&SliderRecord::first_point>},
    {"point_count", member<&SliderRecord::point_count>},
    {"first_segment", member<&SliderRecord::first_segment>},
    {"segment_count", member<&SliderRecord::segment_count>},
    {"repeats", member<&SliderRecord::repeats>},
    {"curve_type", letter_member<&SliderRecord::curve_type>},
    {"pixel_length", member<&SliderRecord::pixel_length>},
    {"edge_sounds", member<&SliderRecord::edge_sounds>},
    {"edge_sets", member<&SliderRecord::edge_sets>},
};

// degree goes through write_degree instead of member, so its value depends on has_degree, which is
// still written as its own field right after it.
constexpr JsonField<PathSegment> segment_fields[] = {
    {"curve_type", letter_member<&PathSegment::curve_type>},
    {"degree", write_degree},
    {"has_degree", member<&PathSegment::has_degree>},
    {"first_point", member<&PathSegment::first_point>},
    {"point_count", member<&PathSegment::point_count>},
};

constexpr JsonField<PathPoint> point_fields[] = {
    {"x", member<&PathPoint::x>},
    {"y", member<&PathPoint::y>},
};

// An array of objects, each written from its table.
template <auto Slot, const auto &Fields>
void object_array(JsonWriter &out, const BeatmapRecord &record) {
  using Element = typename std::remove_cvref_t<decltype(Fields[0])>::Object;
  // Element is taken from the table's JsonField type, so each slot must be paired with the table
  // for the type its data holds, such as breaks with break_fields.
  out.begin_array();
  // elements<Element> makes a span from the slot's data and count, so a count of 0 gives [].
  for (const Element &element : elements<Element>(record.*Slot))
    write_object<Element>(out, element, Fields);
  out.end_array();
}

// An array of numbers.
template <auto Slot, typename Element>
void value_array(JsonWriter &out, const BeatmapRecord &record) {
  out.begin_array();
  // Taken by value, since each element is a plain number handed to write_value.
  for (Element element : elements<Element>(record.*Slot))
    write_value(out, element);
  out.end_array();
}

using Record = BeatmapRecord;

// The record's table, in its order; reserved is left out.
constexpr JsonField<Record> record_fields[] = {
    {"format_version", member<&Record::format_version>},
    {"audio_filename", member<&Record::audio_filename>},
    {"audio_lead_in", member<&Record::audio_lead_in>},
    {"preview_time", member<&Record::preview_time>},
    {"countdown", member<&Record::countdown>},
    {"sample_set", member<&Record::sample_set>},
    {"sample_volume", member<&Record::sample_volume>},
    {"stack_leniency", member<&Record::stack_leniency>},
    {"mode", member<&Record::mode>},
    {"letterbox_in_breaks", member<&Record::letterbox_in_breaks>},
    {"widescreen_storyboard", member<&Record::widescreen_storyboard>},
    {"epilepsy_warning", member<&Record::epilepsy_warning>},
    {"special_style", member<&Record::special_style>},
    {"use_skin_sprites", member<&Record::use_skin_sprites>},
    {"samples_match_playback_rate", member<&Record::samples_match_playback_rate>},
    {"countdown_offset", member<&Record::countdown_offset>},
    {"overlay_position", member<&Record::overlay_position>},
    {"skin_preference", member<&Record::skin_preference>},
    {"bookmarks", member<&Record::bookmarks>},
    {"distance_spacing", member<&Record::distance_spacing>},
    {"beat_divisor", member<&Record::beat_divisor>},
    {"grid_size", member<&Record::grid_size>},
    {"timeline_zoom", member<&Record::timeline_zoom>},
    {"title", member<&Record::title>},
    {"title_unicode", member<&Record::title_unicode>},
    {"artist", member<&Record::artist>},
    {"artist_unicode", member<&Record::artist_unicode>},
    {"creator", member<&Record::creator>},
    {"version", member<&Record::version>},
    {"source", member<&Record::source>},
    {"tags", member<&Record::tags>},
    {"beatmap_id", member<&Record::beatmap_id>},
    {"beatmap_set_id", member<&Record::beatmap_set_id>},
    {"hp_drain_rate", member<&Record::hp_drain_rate>},
    {"circle_size", member<&Record::circle_size>},
    {"overall_difficulty", member<&Record::overall_difficulty>},
    {"approach_rate", member<&Record::approach_rate>},
    {"slider_multiplier", member<&Record::slider_multiplier>},
    {"slider_tick_rate", member<&Record::slider_tick_rate>},
    {"background_file", member<&Record::background_file>},
    {"video_file", member<&Record::video_file>},
    {"breaks", object_array<&Record::breaks, break_fields>},
    {"combo_colours", value_array<&Record::combo_colours, std::uint32_t>},
    {"timing_points", object_array<&Record::timing_points, timing_point_fields>},
    {"hit_objects", object_array<&Record::hit_objects, hit_object_fields>},
    {"sliders", object_array<&Record::sliders, slider_fields>},
    {"slider_segments", object_array<&Record::slider_segments, segment_fields>},
    {"slider_points", object_array<&Record::slider_points, point_fields>},
    {"velocity_presets", value_array<&Record::velocity_presets, double>},
    {"fast_path_hit_object_count", member<&Record::fast_path_hit_object_count>},
    {"slow_path_hit_object_count", member<&Record::slow_path_hit_object_count>},
    {"invalid_value_count", member<&Record::invalid_value_count>},
    {"ignored_event_count", member<&Record::ignored_event_count>},
};

// The map summary has no arrays, so every entry here is a plain member.
constexpr JsonField<VeskMapSummary> map_summary_fields[] = {
    {"first_object_time", member<&VeskMapSummary::first_object_time>},
    {"length", member<&VeskMapSummary::length>},
    {"break_time", member<&VeskMapSummary::break_time>},
    {"drain_time", member<&VeskMapSummary::drain_time>},
    {"bpm_min", member<&VeskMapSummary::bpm_min>},
    {"bpm_max", member<&VeskMapSummary::bpm_max>},
    {"bpm_main", member<&VeskMapSummary::bpm_main>},
};

// One such object is written per slider, in the order of record.sliders.
constexpr JsonField<VeskSliderTiming> slider_timing_fields[] = {
    {"start_time", member<&VeskSliderTiming::start_time>},
    {"end_time", member<&VeskSliderTiming::end_time>},
    {"duration", member<&VeskSliderTiming::duration>},
    {"span_duration", member<&VeskSliderTiming::span_duration>},
    {"beat_length", member<&VeskSliderTiming::beat_length>},
    {"velocity_multiplier", member<&VeskSliderTiming::velocity_multiplier>},
};

} // namespace

// The summary is one flat object of seven members.
void write_map_summary(JsonWriter &out, const VeskMapSummary &summary) {
  write_object<VeskMapSummary>(out, summary, map_summary_fields);
}

void write_slider_timing(JsonWriter &out, const VeskBeatmap &beatmap) {
  out.begin_array();
  // The span's length is record.sliders.count, so beatmap.slider_timing must hold one entry per
  // slider; with no sliders the array is [].
  for (const VeskSliderTiming &timing :
       std::span(beatmap.slider_timing, beatmap.record.sliders.count))
    write_object<VeskSliderTiming>(out, timing, slider_timing_fields);
  out.end_array();
}

void write_record(JsonWriter &out, const BeatmapRecord &record) {
  // The record becomes one object with the keys of record_fields in order, with its arrays nested
  // inside.
  write_object<BeatmapRecord>(out, record, record_fields);
}

} // namespace vesk::tool
