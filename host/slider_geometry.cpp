/*
 * Turns a slider record into a polyline. Control points are read with the head first and checked,
 * then split into runs by curve letter and flattened by PolylineBuilder within a clamped
 * tolerance. The result is cut or stretched to the slider's pixel length and copied into one
 * malloc block that holds the header, the points and their running distances. point_at searches
 * that block by distance, and position folds progress back and forth across the repeats. Indices
 * taken from a record are checked against the counts given, and a bad one yields
 * VESK_GEOMETRY_BAD_RECORD.
 */
#include "slider_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vesk::host {
namespace {

bool is_curve_letter(std::uint8_t letter) {
  return letter == 'B' || letter == 'C' || letter == 'L' || letter == 'P';
}

// The head, then the slider's points; false when they leave the array or are not finite.
bool read_control_points(const VeskSliderSource &source, std::vector<Vec2> &control) {
  const SliderRecord &slider = *source.slider;
  // first_point is widened to 64 bits before the add, so the sum cannot wrap past the check.
  if (std::uint64_t{slider.first_point} + slider.point_count > source.point_count ||
      (slider.point_count != 0 && source.points == nullptr))
    return false;
  // control[0] is the head, so point k of the slider sits at control[k + 1].
  control.reserve(std::size_t{slider.point_count} + 1);
  control.push_back({source.head.x, source.head.y});
  for (std::uint32_t i = 0; i < slider.point_count; ++i) {
    const PathPoint &point = source.points[slider.first_point + i];
    control.push_back({point.x, point.y});
  }
  return std::all_of(control.begin(), control.end(),
                     [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Segment 0 starts at the head; every later one at its own first point, which it shares with
// the segment before. Without segments the whole list is one run of the slider's letter.
bool split_into_runs(const VeskSliderSource &source, const std::vector<Vec2> &control,
                     std::vector<CurveRun> &runs) {
  const SliderRecord &slider = *source.slider;
  if (!is_curve_letter(slider.curve_type))
    return false;
  if (slider.segment_count == 0) {
    // Without segments the single run covers the whole control list, head included, and has degree
    // 0.
    runs.push_back({static_cast<char>(slider.curve_type), 0, control});
    return true;
  }
  if (std::uint64_t{slider.first_segment} + slider.segment_count > source.segment_count ||
      source.segments == nullptr)
    return false;
  for (std::uint32_t s = 0; s < slider.segment_count; ++s) {
    const PathSegment &segment = source.segments[slider.first_segment + s];
    // Indices count into control, where the head is 0. Example: a first segment with first_point 0
    // and point_count 2 covers control[0..2]; a second with first_point 2 and point_count 2 covers
    // control[3..4], leaving the shared point 2 to the run before.
    std::uint64_t end = std::uint64_t{segment.first_point} + segment.point_count; // inclusive
    std::uint64_t begin = s == 0 ? 0 : std::uint64_t{segment.first_point} + 1;
    // end must lie inside control. A segment whose end comes before its begin gets an empty run
    // rather than a refusal.
    if (end >= control.size() || !is_curve_letter(segment.curve_type))
      return false;
    std::uint32_t degree = segment.has_degree ? segment.degree : 0;
    std::span<const Vec2> points(control);
    runs.push_back({static_cast<char>(segment.curve_type), degree,
                    begin <= end ? points.subspan(begin, end + 1 - begin) : points.first(0)});
  }
  return true;
}

// Only clamping keeps the tolerance meaningful: a zero one would ask for endless points.
double usable_tolerance(double tolerance) {
  if (!std::isfinite(tolerance) || tolerance <= 0)
    return VESK_GEOMETRY_DEFAULT_TOLERANCE;
  return std::clamp(tolerance, 0.001, 100.0);
}

} // namespace

// Sums piece lengths along the polyline. At the piece that reaches pixel_length it moves that
// piece's end onto the exact length and drops every later point, dropping the moved point as well
// when it lands on its predecessor. Example: points (0,0),(10,0) with length 4: the first piece
// passes 4, so point 1 becomes (4,0).
void fit_to_length(std::vector<Vec2> &points, double pixel_length, std::uint32_t &flags) {
  // A length of 0 keeps the flattened path as it is and only sets a flag.
  if (pixel_length == 0) {
    flags |= VESK_SLIDER_PATH_NATURAL_LENGTH;
    return;
  }
  double travelled = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    double piece = distance(points[i - 1], points[i]);
    if (travelled + piece >= pixel_length) {
      points[i] = lerp(points[i - 1], points[i], (pixel_length - travelled) / piece);
      points.resize(points[i] == points[i - 1] ? i : i + 1);
      return;
    }
    travelled += piece;
  }
  // Reached only when the path is shorter than pixel_length; fewer than two points give no
  // direction to extend along.
  if (points.size() < 2) {
    flags |= VESK_SLIDER_PATH_DEGENERATE;
    return;
  }
  Vec2 last = points.back(), before = points[points.size() - 2];
  double piece = distance(before, last);
  // Example: points (0,0),(3,0) with length 5: travelled is 3, so (3,0) + (2/3)·(3,0) = (5,0) is
  // appended.
  points.push_back(last + ((pixel_length - travelled) / piece) * (last - before));
  flags |= VESK_SLIDER_PATH_EXTENDED;
}

VeskGeometryStatus compute_slider_path(const VeskSliderSource &source,
                                       const FlatteningLimits &limits, FittedPath &path) {
  const SliderRecord &slider = *source.slider;
  // The range test is negated so that a NaN length, which fails both comparisons, is refused too.
  if (!(slider.pixel_length >= 0 && slider.pixel_length <= VESK_GEOMETRY_MAX_PIXEL_LENGTH))
    return VESK_GEOMETRY_BAD_RECORD;
  std::vector<Vec2> control;
  std::vector<CurveRun> runs;
  if (!read_control_points(source, control) || !split_into_runs(source, control, runs))
    return VESK_GEOMETRY_BAD_RECORD;
  PolylineBuilder builder(limits);
  builder.add(control.front());
  for (const CurveRun &run : runs)
    flatten_run(run, builder);
  path.points = std::move(builder.points());
  path.flags = builder.simplified() ? VESK_SLIDER_PATH_SIMPLIFIED : 0;
  fit_to_length(path.points, slider.pixel_length, path.flags);
  // fit_to_length flags too few points only on its extending branch, so a path kept at natural
  // length or cut short is checked here.
  if (path.points.size() < 2)
    path.flags |= VESK_SLIDER_PATH_DEGENERATE;
  return VESK_GEOMETRY_OK;
}

} // namespace vesk::host

namespace {

using vesk::host::FittedPath;
using vesk::host::Vec2;

// One block: the header, then the points, then the distances.
VeskSliderPath *allocate_path(const FittedPath &fitted, std::int32_t repeats) {
  // Layout: the header, then count points right after it, then count doubles. distances[i] is the
  // length travelled from point 0 to point i, and length is the last of them. Example: points
  // (0,0),(3,4),(3,10) give distances 0, 5, 11.
  std::size_t count = fitted.points.size();
  std::size_t bytes = sizeof(VeskSliderPath) + count * (sizeof(VeskPoint) + sizeof(double));
  void *block = std::malloc(bytes);
  if (block == nullptr)
    return nullptr;
  auto *path = static_cast<VeskSliderPath *>(block);
  auto *points = reinterpret_cast<VeskPoint *>(path + 1);
  auto *distances = reinterpret_cast<double *>(points + count);
  double travelled = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0)
      travelled += vesk::host::distance(fitted.points[i - 1], fitted.points[i]);
    points[i] = {fitted.points[i].x, fitted.points[i].y};
    distances[i] = travelled;
  }
  *path = {points,       distances, static_cast<std::uint32_t>(count),
           fitted.flags, travelled, std::max(repeats, 1)};
  return path;
}

vesk::host::FlatteningLimits limits_for(double tolerance) {
  vesk::host::FlatteningLimits limits;
  limits.tolerance = tolerance;
  limits.max_points = VESK_GEOMETRY_MAX_POINTS;
  limits.max_bezier_degree = VESK_GEOMETRY_MAX_BEZIER_DEGREE;
  limits.max_arc_radius = VESK_GEOMETRY_MAX_ARC_RADIUS;
  return limits;
}

// NaN and values at or below 0 give 0; values of 1 or more give 1.
double clamp_unit(double value) {
  if (!(value > 0))
    return 0;
  return value < 1 ? value : 1;
}

} // namespace

extern "C" {

// *path is null after every failure. A bad_alloc while computing gives
// VESK_GEOMETRY_OUT_OF_MEMORY, the same as a failed malloc.
VeskGeometryStatus vesk_slider_path_create(const VeskSliderSource *source, double tolerance,
                                           VeskSliderPath **path) {
  if (path == nullptr)
    return VESK_GEOMETRY_INVALID_ARGUMENT;
  *path = nullptr;
  if (source == nullptr || source->slider == nullptr)
    return VESK_GEOMETRY_INVALID_ARGUMENT;
  try {
    FittedPath fitted;
    VeskGeometryStatus status = vesk::host::compute_slider_path(
        *source, limits_for(vesk::host::usable_tolerance(tolerance)), fitted);
    if (status != VESK_GEOMETRY_OK)
      return status;
    *path = allocate_path(fitted, source->slider->repeats);
    return *path != nullptr ? VESK_GEOMETRY_OK : VESK_GEOMETRY_OUT_OF_MEMORY;
  } catch (const std::bad_alloc &) {
    return VESK_GEOMETRY_OUT_OF_MEMORY;
  }
}

VeskGeometryStatus vesk_slider_path_from_record(const BeatmapRecord *record,
                                                std::uint64_t hit_object_index, double tolerance,
                                                VeskSliderPath **path) {
  if (path != nullptr)
    *path = nullptr;
  // A missing record or output, or an index outside the hit objects, counts as an argument error,
  // as does a hit object with a negative slider_index; a slider_index outside the sliders is a bad
  // record.
  if (record == nullptr || path == nullptr || hit_object_index >= record->hit_objects.count ||
      record->hit_objects.data == nullptr)
    return VESK_GEOMETRY_INVALID_ARGUMENT;
  const HitObject &object =
      static_cast<const HitObject *>(record->hit_objects.data)[hit_object_index];
  if (object.slider_index < 0)
    return VESK_GEOMETRY_INVALID_ARGUMENT;
  if (static_cast<std::uint64_t>(object.slider_index) >= record->sliders.count ||
      record->sliders.data == nullptr)
    return VESK_GEOMETRY_BAD_RECORD;
  // The segment and point arrays are passed whole with their counts; read_control_points and
  // split_into_runs check the slider's ranges against them.
  VeskSliderSource source = {{object.x, object.y},
                             static_cast<const SliderRecord *>(record->sliders.data) +
                                 object.slider_index,
                             static_cast<const PathSegment *>(record->slider_segments.data),
                             record->slider_segments.count,
                             static_cast<const PathPoint *>(record->slider_points.data),
                             record->slider_points.count};
  return vesk_slider_path_create(&source, tolerance, path);
}

void vesk_slider_path_free(VeskSliderPath *path) { std::free(path); }

// upper_bound finds the first distance beyond the target, and the point is interpolated within the
// piece before it. Example: distances 0, 5, 11 and fraction 0.5 give a target of 5.5; after lands
// on index 2, so t = 0.5/6 between points 1 and 2.
VeskPoint vesk_slider_path_point_at(const VeskSliderPath *path, double fraction) {
  if (path == nullptr || path->point_count == 0)
    return {0, 0};
  double target = clamp_unit(fraction) * path->length;
  const double *end = path->distances + path->point_count;
  const double *after = std::upper_bound(path->distances, end, target);
  // A target at or beyond the last distance returns the last point.
  if (after == end)
    return path->points[path->point_count - 1];
  if (after == path->distances)
    return path->points[0];
  std::size_t i = static_cast<std::size_t>(after - path->distances);
  // distances[i] exceeds the target, which is at least distances[i - 1], so the divisor is
  // positive.
  double t = (target - path->distances[i - 1]) / (path->distances[i] - path->distances[i - 1]);
  VeskPoint a = path->points[i - 1], b = path->points[i];
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Progress from 0 to 1 spans every repeat, and odd-numbered runs travel back along the path.
// Example: with 3 repeats, progress 0.5 gives slides 1.5, run 1 and within 0.5, going backwards,
// so fraction 0.5. Progress 1 gives slides 3, run capped at 2 and within 1, going forward, which
// reaches the path's end.
VeskPoint vesk_slider_path_position(const VeskSliderPath *path, double progress) {
  if (path == nullptr)
    return {0, 0};
  std::int32_t repeats = std::max(path->repeats, 1);
  double slides = clamp_unit(progress) * repeats;
  double run = std::min(std::floor(slides), static_cast<double>(repeats - 1));
  double within = slides - run;
  bool backwards = static_cast<std::int64_t>(run) % 2 == 1;
  return vesk_slider_path_point_at(path, backwards ? 1 - within : within);
}

} // extern "C"
