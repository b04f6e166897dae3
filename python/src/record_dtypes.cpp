/*
 * Builds NumPy structured dtypes, one per C record, whose field names, member types, offsets and
 * item sizes come from the structs themselves through offsetof, decltype and sizeof. Each builder
 * below fills a FieldList through two macros and then closes it with the struct's size. The first
 * macro maps a member's C type to a NumPy format with format_of, and the second writes a pointer
 * member as an unsigned 64-bit integer. format_of recurses: TextSpan and ArraySlot members become
 * nested structured dtypes, and C arrays become subarray formats. record_dtypes, the one function
 * outside the anonymous namespace, calls every builder and returns the results in a dict; two of
 * its entries are plain scalar dtypes rather than structured ones.
 */
#include "record_dtypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "vesk/vesk.h"

namespace py = pybind11;

namespace vesk::python {
namespace {

// One field of a dtype: its name, the NumPy type of its C member and its offset.
struct FieldList {
  // Three parallel lists in which the i-th entry of each describes the same field, in the order
  // add was called; py::dtype's names/formats/offsets constructor pairs them by position.
  py::list names, formats, offsets;

  // Each field carries an explicit offset, so any bytes between fields that are not listed stay as
  // unnamed padding in the resulting dtype.
  void add(const char *name, py::object format, std::size_t offset) {
    names.append(name);
    formats.append(std::move(format));
    offsets.append(offset);
  }

  // Passing the struct's sizeof as itemsize keeps trailing padding, so an array of this dtype
  // strides exactly like a C array of the struct. For example, a struct holding an 8-byte field
  // and then a 4-byte field has its fields end at byte 12. Its sizeof is 16 on x86-64 and aarch64,
  // and without the itemsize NumPy would end each item at byte 12.
  py::dtype finish(std::size_t itemsize) {
    return py::dtype(names, formats, offsets, static_cast<py::ssize_t>(itemsize));
  }
};

// Declared ahead because format_of, defined before them, returns these for members whose type is
// TextSpan or ArraySlot.
py::dtype text_span_dtype();
py::dtype array_slot_dtype();

// The NumPy type for a C member type. Little-endian throughout: the engine runs on x86-64 and
// aarch64 only, and a fixed byte order keeps the dtypes' text form the same everywhere.
template <typename T> py::object format_of() {
  // bool must be tested before the integral branch, because std::is_integral_v<bool> is true and
  // bool would otherwise get the one-byte unsigned code '<u1' instead of NumPy's boolean '?'.
  if constexpr (std::is_same_v<T, bool>) {
    // '?' is one byte wide in NumPy; a bool of any other size would not fill its slot, so the
    // build stops here instead.
    static_assert(sizeof(bool) == 1);
    return py::str("?");
  } else if constexpr (std::is_same_v<T, float>) {
    return py::str("<f4");
  } else if constexpr (std::is_same_v<T, double>) {
    return py::str("<f8");
  } else if constexpr (std::is_integral_v<T>) {
    // The code is the sign letter plus the byte width: std::int32_t gives "<i" + "4" = "<i4", and
    // std::uint16_t gives "<u2".
    std::string code = std::is_signed_v<T> ? "<i" : "<u";
    return py::str(code + std::to_string(sizeof(T)));
  } else if constexpr (std::is_same_v<T, TextSpan>) {
    return text_span_dtype();
  } else if constexpr (std::is_same_v<T, ArraySlot>) {
    return array_slot_dtype();
  } else {
    // Only C arrays reach this branch; any other member type fails the build with this message, so
    // a new struct used as a member needs its own branch above.
    static_assert(std::is_array_v<T>, "a member type without a NumPy counterpart");
    using Element = std::remove_extent_t<T>;
    // NumPy's subarray form is (element format, (length,)). For example, std::uint32_t[4] gives
    // ('<u4', (4,)). remove_extent_t peels only one dimension, so a 2-D member nests as a subarray
    // of subarrays through the recursive call.
    return py::make_tuple(format_of<Element>(), py::make_tuple(std::extent_v<T>));
  }
}

// Pointers are shown as their addresses: a TextSpan's data and an ArraySlot's data are only of
// use together with the memory the Beatmap keeps alive.
#define VESK_DTYPE_FIELD(list, Struct, member)                                                     \
  list.add(#member, format_of<std::remove_cv_t<decltype(Struct::member)>>(),                       \
           offsetof(Struct, member))
// '<u8' is the only format written for a pointer, so the static_assert fails the build wherever
// the member is not eight bytes wide.
#define VESK_DTYPE_POINTER(list, Struct, member)                                                   \
  static_assert(sizeof(Struct::member) == sizeof(std::uint64_t));                                  \
  list.add(#member, py::str("<u8"), offsetof(Struct, member))

// Used both on its own under "text_span" and nested wherever format_of meets a TextSpan member;
// each call builds a new dtype, and nothing is cached.
py::dtype text_span_dtype() {
  FieldList fields;
  VESK_DTYPE_POINTER(fields, TextSpan, data);
  VESK_DTYPE_FIELD(fields, TextSpan, length);
  return fields.finish(sizeof(TextSpan));
}

py::dtype array_slot_dtype() {
  FieldList fields;
  VESK_DTYPE_POINTER(fields, ArraySlot, data);
  VESK_DTYPE_FIELD(fields, ArraySlot, count);
  return fields.finish(sizeof(ArraySlot));
}

py::dtype break_period_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, BreakPeriod, start_time);
  VESK_DTYPE_FIELD(fields, BreakPeriod, end_time);
  return fields.finish(sizeof(BreakPeriod));
}

py::dtype timing_point_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, TimingPoint, time);
  VESK_DTYPE_FIELD(fields, TimingPoint, beat_length);
  VESK_DTYPE_FIELD(fields, TimingPoint, meter);
  VESK_DTYPE_FIELD(fields, TimingPoint, sample_set);
  VESK_DTYPE_FIELD(fields, TimingPoint, sample_index);
  VESK_DTYPE_FIELD(fields, TimingPoint, volume);
  VESK_DTYPE_FIELD(fields, TimingPoint, uninherited);
  VESK_DTYPE_FIELD(fields, TimingPoint, effects);
  return fields.finish(sizeof(TimingPoint));
}

// Only the members listed in this builder become named fields; a member left out still occupies
// its bytes inside the itemsize, but Python sees it only as padding.
py::dtype hit_object_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, HitObject, x);
  VESK_DTYPE_FIELD(fields, HitObject, y);
  VESK_DTYPE_FIELD(fields, HitObject, type);
  VESK_DTYPE_FIELD(fields, HitObject, hit_sound);
  VESK_DTYPE_FIELD(fields, HitObject, start_time);
  VESK_DTYPE_FIELD(fields, HitObject, end_time);
  VESK_DTYPE_FIELD(fields, HitObject, slider_index);
  VESK_DTYPE_FIELD(fields, HitObject, new_combo);
  VESK_DTYPE_FIELD(fields, HitObject, combo_skip);
  VESK_DTYPE_FIELD(fields, HitObject, hit_sample);
  return fields.finish(sizeof(HitObject));
}

py::dtype slider_record_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, SliderRecord, first_point);
  VESK_DTYPE_FIELD(fields, SliderRecord, point_count);
  VESK_DTYPE_FIELD(fields, SliderRecord, first_segment);
  VESK_DTYPE_FIELD(fields, SliderRecord, segment_count);
  VESK_DTYPE_FIELD(fields, SliderRecord, repeats);
  VESK_DTYPE_FIELD(fields, SliderRecord, curve_type);
  VESK_DTYPE_FIELD(fields, SliderRecord, pixel_length);
  VESK_DTYPE_FIELD(fields, SliderRecord, edge_sounds);
  VESK_DTYPE_FIELD(fields, SliderRecord, edge_sets);
  return fields.finish(sizeof(SliderRecord));
}

py::dtype path_segment_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, PathSegment, curve_type);
  VESK_DTYPE_FIELD(fields, PathSegment, degree);
  VESK_DTYPE_FIELD(fields, PathSegment, has_degree);
  VESK_DTYPE_FIELD(fields, PathSegment, first_point);
  VESK_DTYPE_FIELD(fields, PathSegment, point_count);
  return fields.finish(sizeof(PathSegment));
}

py::dtype path_point_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, PathPoint, x);
  VESK_DTYPE_FIELD(fields, PathPoint, y);
  return fields.finish(sizeof(PathPoint));
}

// Members that are themselves TextSpan, ArraySlot or C arrays expand through format_of into nested
// dtypes or subarrays, so this one dtype describes the whole record layout.
py::dtype beatmap_record_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, BeatmapRecord, format_version);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, audio_filename);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, audio_lead_in);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, preview_time);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, countdown);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, sample_set);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, sample_volume);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, stack_leniency);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, mode);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, letterbox_in_breaks);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, widescreen_storyboard);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, epilepsy_warning);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, special_style);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, use_skin_sprites);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, samples_match_playback_rate);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, countdown_offset);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, overlay_position);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, skin_preference);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, bookmarks);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, distance_spacing);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, beat_divisor);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, grid_size);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, timeline_zoom);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, title);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, title_unicode);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, artist);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, artist_unicode);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, creator);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, version);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, source);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, tags);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, beatmap_id);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, beatmap_set_id);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, hp_drain_rate);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, circle_size);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, overall_difficulty);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, approach_rate);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, slider_multiplier);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, slider_tick_rate);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, background_file);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, video_file);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, breaks);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, combo_colours);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, timing_points);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, hit_objects);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, sliders);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, slider_segments);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, slider_points);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, velocity_presets);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, reserved);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, fast_path_hit_object_count);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, slow_path_hit_object_count);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, invalid_value_count);
  VESK_DTYPE_FIELD(fields, BeatmapRecord, ignored_event_count);
  return fields.finish(sizeof(BeatmapRecord));
}

// libvesk's result structs are described the same way as the engine's records, with offsets and
// sizes taken from the Vesk-prefixed types.
py::dtype slider_timing_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, start_time);
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, end_time);
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, duration);
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, span_duration);
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, beat_length);
  VESK_DTYPE_FIELD(fields, VeskSliderTiming, velocity_multiplier);
  return fields.finish(sizeof(VeskSliderTiming));
}

py::dtype map_summary_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, VeskMapSummary, first_object_time);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, length);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, break_time);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, drain_time);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, bpm_min);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, bpm_max);
  VESK_DTYPE_FIELD(fields, VeskMapSummary, bpm_main);
  return fields.finish(sizeof(VeskMapSummary));
}

// The diagnostics entry in record_dtypes gives the element type for arrays of VeskDiagnostic
// values.
py::dtype diagnostic_dtype() {
  FieldList fields;
  VESK_DTYPE_FIELD(fields, VeskDiagnostic, line);
  VESK_DTYPE_FIELD(fields, VeskDiagnostic, offset);
  VESK_DTYPE_FIELD(fields, VeskDiagnostic, length);
  VESK_DTYPE_FIELD(fields, VeskDiagnostic, section);
  VESK_DTYPE_FIELD(fields, VeskDiagnostic, reason);
  return fields.finish(sizeof(VeskDiagnostic));
}

#undef VESK_DTYPE_FIELD
#undef VESK_DTYPE_POINTER

} // namespace

// Apart from "record", "text_span", "array_slot", "slider_timing", "summary" and "diagnostics",
// each key is the name of a BeatmapRecord ArraySlot member. A slot's data address and count can
// therefore be paired with the dtype stored under the same name.
py::dict record_dtypes() {
  py::dict dtypes;
  dtypes["record"] = beatmap_record_dtype();
  dtypes["text_span"] = text_span_dtype();
  dtypes["array_slot"] = array_slot_dtype();
  dtypes["breaks"] = break_period_dtype();
  // combo_colours holds bare scalars, so the entry is a scalar dtype built from the format string,
  // here '<u4'. The cast to std::string works because format_of returns a py::str for arithmetic
  // types.
  dtypes["combo_colours"] = py::dtype(format_of<std::uint32_t>().cast<std::string>());
  dtypes["timing_points"] = timing_point_dtype();
  dtypes["hit_objects"] = hit_object_dtype();
  dtypes["sliders"] = slider_record_dtype();
  dtypes["slider_segments"] = path_segment_dtype();
  dtypes["slider_points"] = path_point_dtype();
  // The same scalar form as for combo_colours, giving '<f8' for the array of doubles.
  dtypes["velocity_presets"] = py::dtype(format_of<double>().cast<std::string>());
  dtypes["slider_timing"] = slider_timing_dtype();
  dtypes["summary"] = map_summary_dtype();
  dtypes["diagnostics"] = diagnostic_dtype();
  return dtypes;
}

} // namespace vesk::python
