/*
 * Tests the slider path builder from vesk/geometry.h. Each test describes a slider as a head
 * point, its control points, a curve letter, a pixel length, repeats and optional segments. build
 * turns that into the library's C structures and returns a path owned by PathHandle. Results are
 * checked against exact geometry, or against distance_to_path, which measures how far a point lies
 * from the returned polyline. expect_well_formed checks the invariants every path must keep. Later
 * tests cover positions along the slide, degenerate and unreadable input, and building straight
 * from a parsed beatmap record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "vesk/geometry.h"

namespace {

// The library's default tolerance serves as the error bound wherever a curve is approximated by
// straight pieces.
constexpr double tolerance = VESK_GEOMETRY_DEFAULT_TOLERANCE;

// One run of the control points. first_point and point_count index into Slider::points, the head
// not included.
struct Segment {
  char letter;
  std::uint32_t degree; // 0: none
  std::uint32_t first_point, point_count;
};

// One slider as a host would hold it: the head and the PathPoints after it.
struct Slider {
  // The head is the slider's start and is kept apart from points.
  PathPoint head;
  std::vector<PathPoint> points;
  // The curve letter used when segments is empty.
  char letter = 'B';
  // 0 makes the path keep its natural length. Otherwise the path is cut or extended to this
  // length.
  double pixel_length = 0;
  // Number of passes along the path. position() folds back on each one.
  std::int32_t repeats = 1;
  std::vector<Segment> segments = {};
};

struct PathDeleter {
  void operator()(VeskSliderPath *path) const { vesk_slider_path_free(path); }
};
using PathHandle = std::unique_ptr<VeskSliderPath, PathDeleter>;

// Copies the test's segments into PathSegment form, marking a degree as present only when it is
// non-zero. It fills a SliderRecord with counts, repeats, letter and length. The source points
// into local vectors that live only for this call. out is reset even on failure, so it then holds
// whatever the call returned.
VeskGeometryStatus build(const Slider &slider, PathHandle &out) {
  std::vector<PathSegment> segments;
  for (const Segment &s : slider.segments)
    segments.push_back({static_cast<std::uint8_t>(s.letter), s.degree, s.degree != 0, s.first_point,
                        s.point_count});
  SliderRecord record{};
  record.point_count = static_cast<std::uint32_t>(slider.points.size());
  record.segment_count = static_cast<std::uint32_t>(segments.size());
  record.repeats = slider.repeats;
  record.curve_type = static_cast<std::uint8_t>(slider.letter);
  record.pixel_length = slider.pixel_length;
  VeskSliderSource source = {slider.head,          &record,
                             segments.data(),      segments.size(),
                             slider.points.data(), slider.points.size()};
  VeskSliderPath *path = nullptr;
  VeskGeometryStatus status = vesk_slider_path_create(&source, 0.0, &path);
  out.reset(path);
  return status;
}

// Shorthand for sliders that must build. A failing status is recorded and the handle is still
// returned.
PathHandle build_ok(const Slider &slider) {
  PathHandle path;
  EXPECT_EQ(build(slider, path), VESK_GEOMETRY_OK);
  return path;
}

// Projects p onto the line through a and b, clamps the projection to the segment, and measures to
// that point. For p (50, 10) on (0, 0)–(100, 0): t is 0.5 and the distance is 10. A zero-length
// segment measures to a.
double distance_to_segment(VeskPoint p, VeskPoint a, VeskPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distance_to_path(const VeskSliderPath &path, VeskPoint p) {
  // Starts from the first point so that a one-point path still has a distance.
  double best = std::hypot(p.x - path.points[0].x, p.y - path.points[0].y);
  for (std::uint32_t i = 1; i < path.point_count; ++i)
    best = std::min(best, distance_to_segment(p, path.points[i - 1], path.points[i]));
  return best;
}

// The default bound of 1e-9 allows for rounding. Passing 0 demands an exact match.
void expect_point(VeskPoint actual, double x, double y, double within = 1e-9) {
  EXPECT_NEAR(actual.x, x, within);
  EXPECT_NEAR(actual.y, y, within);
}

// Needs at least one point, which expect_well_formed asserts.
VeskPoint last_point(const VeskSliderPath &path) { return path.points[path.point_count - 1]; }

// The invariants every path keeps: starts at the head, distances add up, no repeated points.
void expect_well_formed(const VeskSliderPath &path, PathPoint head) {
  ASSERT_GE(path.point_count, 1u);
  ASSERT_LE(path.point_count, VESK_GEOMETRY_MAX_POINTS);
  EXPECT_EQ(path.points[0].x, head.x);
  EXPECT_EQ(path.points[0].y, head.y);
  // distances is cumulative. It starts at 0, and each step must add the Euclidean length of its
  // piece.
  EXPECT_EQ(path.distances[0], 0.0);
  for (std::uint32_t i = 1; i < path.point_count; ++i) {
    VeskPoint a = path.points[i - 1], b = path.points[i];
    EXPECT_FALSE(a.x == b.x && a.y == b.y) << "repeated point " << i;
    // The allowed error grows with the running distance, so long paths are not failed for
    // rounding.
    EXPECT_NEAR(path.distances[i] - path.distances[i - 1], std::hypot(b.x - a.x, b.y - a.y),
                1e-9 * (1 + path.distances[i]));
  }
  // length must be exactly the last cumulative distance.
  EXPECT_EQ(path.length, path.distances[path.point_count - 1]);
}

TEST(SliderGeometry, StraightLinesAreExact) {
  // Head (0, 0), one control point, 'L', length 100. The control point is exactly 100 away, so
  // there is nothing to cut or extend and no flag is set.
  PathHandle exact = build_ok({{0, 0}, {{100, 0}}, 'L', 100});
  ASSERT_EQ(exact->point_count, 2u);
  expect_point(exact->points[1], 100, 0, 0);
  EXPECT_EQ(exact->length, 100.0);
  EXPECT_EQ(exact->flags, 0u);

  // The first piece is 50 long, from (0, 0) to (30, 40). The remaining 20 run toward (30, 100) and
  // stop at (30, 60).
  PathHandle cut = build_ok({{0, 0}, {{30, 40}, {30, 100}}, 'L', 70});
  ASSERT_EQ(cut->point_count, 3u);
  expect_point(cut->points[1], 30, 40, 0);
  expect_point(cut->points[2], 30, 60, 1e-12);

  // (3, 4) is 5 from the head. Length 10 extends the line through it to (6, 8) and keeps (3, 4) as
  // a point, giving 3 points.
  PathHandle extended = build_ok({{0, 0}, {{3, 4}}, 'L', 10});
  ASSERT_EQ(extended->point_count, 3u);
  expect_point(last_point(*extended), 6, 8, 1e-12);
  EXPECT_EQ(extended->flags, unsigned{VESK_SLIDER_PATH_EXTENDED});

  // With pixel length 0 the path keeps its natural length, 5 + 4 = 9, and says so in its flags.
  PathHandle natural = build_ok({{0, 0}, {{3, 4}, {3, 0}}, 'L', 0});
  EXPECT_EQ(natural->length, 9.0);
  EXPECT_EQ(natural->flags, unsigned{VESK_SLIDER_PATH_NATURAL_LENGTH});
}

// Every kind of curve, cut or extended, ends exactly pixel_length from the head along the path.
TEST(SliderGeometry, LengthEqualsPixelLength) {
  // A zigzag whose four control points are shared by the cut and extended cases below.
  std::vector<PathPoint> wave = {{60, 80}, {120, 0}, {180, 80}, {240, 0}};
  std::vector<Slider> sliders = {
      {{0, 0}, wave, 'B', 150},
      {{0, 0}, wave, 'B', 900},
      {{0, 0}, wave, 'C', 200},
      {{0, 0}, wave, 'C', 600},
      {{0, 0}, {{50, 50}, {100, 0}}, 'P', 100},
      {{0, 0}, {{50, 50}, {100, 0}}, 'P', 400},
      {{0, 0}, wave, 'L', 333.3},
      {{0, 0}, wave, 'B', 300, 1, {{'B', 2, 0, 4}}},
      {{0, 0}, wave, 'B', 280, 1, {{'B', 0, 0, 2}, {'L', 0, 1, 2}, {'C', 0, 2, 2}}},
      {{0, 0}, {{0.5f, 0}}, 'L', 131072},
  };
  for (const Slider &slider : sliders) {
    SCOPED_TRACE(testing::Message() << slider.letter << " " << slider.pixel_length);
    PathHandle path = build_ok(slider);
    expect_well_formed(*path, slider.head);
    EXPECT_NEAR(path->length, slider.pixel_length, 1e-9 * slider.pixel_length);
  }
}

TEST(SliderGeometry, PerfectCircleArcsLieOnTheirCircle) {
  struct {
    std::vector<PathPoint> points; // head first
    double centre_x, centre_y, radius, sweep;
  } cases[] = {
      {{{0, 0}, {50, 50}, {100, 0}}, 50, 0, 50, std::numbers::pi},       // half turn, downwards
      {{{0, 0}, {50, -50}, {100, 0}}, 50, 0, 50, std::numbers::pi},      // mirrored
      {{{50, 0}, {-50, 0}, {0, -50}}, 0, 0, 50, 1.5 * std::numbers::pi}, // three quarters
      {{{10, 0}, {0, 10}, {-10, 0}}, 0, 0, 10, std::numbers::pi},        // small radius
  };
  for (const auto &c : cases) {
    PathHandle path = build_ok({c.points[0], {c.points[1], c.points[2]}, 'P', 0});
    expect_well_formed(*path, c.points[0]);
    for (std::uint32_t i = 0; i < path->point_count; ++i)
      EXPECT_NEAR(std::hypot(path->points[i].x - c.centre_x, path->points[i].y - c.centre_y),
                  c.radius, 1e-9);
    // The arc must end exactly on the last control point, not just near it.
    expect_point(last_point(*path), c.points[2].x, c.points[2].y, 0);
    // The middle control point lies on the circle, so the polyline must pass within tolerance of
    // it.
    EXPECT_LT(distance_to_path(*path, {c.points[1].x, c.points[1].y}), tolerance);
    // Arc length is radius times sweep. For the half turn of radius 50 that is about 157.08.
    EXPECT_NEAR(path->length, c.radius * c.sweep, tolerance * c.sweep);
  }
}

TEST(SliderGeometry, PerfectCircleFallsBackToBezier) {
  // On one line, two points equal, or four points: a Bezier curve of the same points.
  PathHandle line = build_ok({{0, 0}, {{50, 0}, {100, 0}}, 'P', 100});
  ASSERT_EQ(line->point_count, 2u);
  expect_point(last_point(*line), 100, 0);

  // Here the first control point equals the head.
  PathHandle coincide = build_ok({{0, 0}, {{0, 0}, {100, 0}}, 'P', 0});
  expect_point(last_point(*coincide), 100, 0, 0);

  std::vector<PathPoint> four = {{50, 50}, {100, 0}, {150, 50}};
  PathHandle as_arc = build_ok({{0, 0}, four, 'P', 0});
  PathHandle as_bezier = build_ok({{0, 0}, four, 'B', 0});
  // Three control points plus the head make four, so the arc and the Bezier curve must match
  // exactly.
  ASSERT_EQ(as_arc->point_count, as_bezier->point_count);
  EXPECT_EQ(as_arc->length, as_bezier->length);
}

TEST(SliderGeometry, BezierFollowsItsCurve) {
  // Quadratic (0,0) (50,100) (100,0): B(t) = (100 t, 200 t (1 - t)).
  PathHandle path = build_ok({{0, 0}, {{50, 100}, {100, 0}}, 'B', 0});
  expect_well_formed(*path, {0, 0});
  expect_point(last_point(*path), 100, 0, 0);
  // Samples the curve every 1/64 of t. Each sample must lie within tolerance of the polyline.
  for (double t = 0; t <= 1; t += 1.0 / 64)
    EXPECT_LE(distance_to_path(*path, {100 * t, 200 * t * (1 - t)}), tolerance + 1e-9) << t;

  // A repeated control point makes a corner: two straight pieces.
  PathHandle corner = build_ok({{0, 0}, {{100, 0}, {100, 0}, {100, 100}}, 'B', 0});
  ASSERT_EQ(corner->point_count, 3u);
  expect_point(corner->points[1], 100, 0, 0);
  EXPECT_EQ(corner->length, 200.0);
}

TEST(SliderGeometry, BezierDegree) {
  std::vector<PathPoint> points = {{100, 100}, {200, 0}, {300, 100}};
  // No segments, so the whole curve is one plain Bezier.
  Slider plain = {{0, 0}, points, 'B', 0, 1, {}};
  // Degree 1 joins the points; a degree of at least points - 1 is the plain Bezier curve.
  PathHandle lines = build_ok({{0, 0}, points, 'B', 0, 1, {{'B', 1, 0, 3}}});
  ASSERT_EQ(lines->point_count, 4u);
  for (std::size_t i = 0; i < points.size(); ++i)
    expect_point(lines->points[i + 1], points[i].x, points[i].y, 0);
  // Three control points plus the head make four, so degree 3 equals points − 1 and must match the
  // plain Bezier.
  PathHandle full = build_ok({{0, 0}, points, 'B', 0, 1, {{'B', 3, 0, 3}}});
  PathHandle bezier = build_ok(plain);
  EXPECT_EQ(full->point_count, bezier->point_count);
  EXPECT_EQ(full->length, bezier->length);
  // Degree 2 over four points: a B-spline that keeps the end points and stays between them.
  PathHandle spline = build_ok({{0, 0}, points, 'B', 0, 1, {{'B', 2, 0, 3}}});
  expect_well_formed(*spline, {0, 0});
  expect_point(last_point(*spline), 300, 100, 1e-9);
  for (std::uint32_t i = 0; i < spline->point_count; ++i) {
    EXPECT_GE(spline->points[i].y, -1e-9);
    EXPECT_LE(spline->points[i].y, 100 + 1e-9);
  }
  EXPECT_GT(spline->length, bezier->length); // closer to its control polygon
}

TEST(SliderGeometry, CatmullRomPassesThroughItsControlPoints) {
  std::vector<PathPoint> points = {{60, 80}, {120, 0}, {180, 80}, {240, 0}};
  // A Catmull-Rom curve passes through every control point, so each must lie exactly on the
  // polyline.
  PathHandle path = build_ok({{0, 0}, points, 'C', 0});
  expect_well_formed(*path, {0, 0});
  for (PathPoint p : points)
    EXPECT_EQ(distance_to_path(*path, {p.x, p.y}), 0.0) << p.x;
  expect_point(last_point(*path), 240, 0, 0);
}

TEST(SliderGeometry, SegmentsJoinTheirRuns) {
  // A Bezier arch from the head, then a straight run sharing its last point.
  PathHandle path = build_ok(
      {{0, 0}, {{50, 100}, {100, 0}, {200, 0}}, 'B', 0, 1, {{'B', 0, 0, 2}, {'L', 0, 1, 2}}});
  expect_well_formed(*path, {0, 0});
  EXPECT_EQ(distance_to_path(*path, {100, 0}), 0.0);
  // The joint (100, 0) must appear exactly, as the second-last point.
  expect_point(path->points[path->point_count - 2], 100, 0, 0);
  expect_point(last_point(*path), 200, 0, 0);
  // The arch's midpoint B(0.5) is 0.25·0 + 0.5·100 + 0.25·0 = 50 high, at x 50.
  EXPECT_LT(distance_to_path(*path, {50, 50}), tolerance);
}

TEST(SliderGeometry, PositionsAlongTheSlide) {
  // A 100-pixel line with 2 passes.
  PathHandle path = build_ok({{0, 0}, {{100, 0}}, 'L', 100, 2});
  // point_at takes a fraction of the path's length. 0.25 gives x 25, values past 1 stop at the
  // end, and NaN gives the head.
  expect_point(vesk_slider_path_point_at(path.get(), 0.25), 25, 0);
  expect_point(vesk_slider_path_point_at(path.get(), 7), 100, 0);
  expect_point(vesk_slider_path_point_at(path.get(), std::nan("")), 0, 0);
  // position spreads its fraction over both passes. 0.25 is halfway along the first pass, 0.75
  // halfway back on the second.
  expect_point(vesk_slider_path_position(path.get(), 0.25), 50, 0); // first run, forward
  expect_point(vesk_slider_path_position(path.get(), 0.5), 100, 0);
  expect_point(vesk_slider_path_position(path.get(), 0.75), 50, 0); // second run, back
  expect_point(vesk_slider_path_position(path.get(), 1), 0, 0);     // two repeats end at the head
}

TEST(SliderGeometry, DegenerateInputHasADefinedResult) {
  // The largest float, used as coordinates whose differences overflow a float's range.
  constexpr float huge = std::numeric_limits<float>::max();
  struct {
    const char *name;
    Slider slider;
    std::uint32_t points;
    unsigned flags;
  } cases[] = {
      {"no control points", {{5, 6}, {}, 'B', 100}, 1, VESK_SLIDER_PATH_DEGENERATE},
      {"all equal", {{5, 6}, {{5, 6}, {5, 6}, {5, 6}}, 'C', 100}, 1, VESK_SLIDER_PATH_DEGENERATE},
      {"all equal arc", {{5, 6}, {{5, 6}, {5, 6}}, 'P', 100}, 1, VESK_SLIDER_PATH_DEGENERATE},
      {"no length, no direction",
       {{5, 6}, {}, 'L', 0},
       1,
       VESK_SLIDER_PATH_DEGENERATE | VESK_SLIDER_PATH_NATURAL_LENGTH},
      {"extreme coordinates",
       {{-huge, huge}, {{huge, -huge}, {-huge, -huge}, {huge, huge}}, 'B', 1000},
       0,
       0},
      {"extreme Catmull-Rom", {{-huge, 0}, {{huge, huge}, {0, -huge}}, 'C', 1000}, 0, 0},
      {"extreme arc", {{-huge, 0}, {{0, huge}, {huge, 0}}, 'P', 1000}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PathHandle path = build_ok(c.slider);
    expect_well_formed(*path, c.slider.head);
    // Cases with a point count collapse to the head. They must have length 0, the given flags, and
    // a position at the head.
    if (c.points != 0) {
      EXPECT_EQ(path->point_count, c.points);
      EXPECT_EQ(path->length, 0.0);
      EXPECT_EQ(path->flags, c.flags);
      expect_point(vesk_slider_path_position(path.get(), 0.5), c.slider.head.x, c.slider.head.y, 0);
    } else { // doubles near 3e38 are 4e22 apart: the cut lands where rounding puts it
      for (std::uint32_t i = 0; i < path->point_count; ++i)
        EXPECT_TRUE(std::isfinite(path->points[i].x) && std::isfinite(path->points[i].y));
      EXPECT_LE(path->length, 1e23);
    }
  }
}

// Many control points cost bounded work and memory, and still give a path of the right length.
TEST(SliderGeometry, LargeInputStaysWithinBounds) {
  // A fixed seed gives 300000 random points inside 512 by 512 on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(0, 512);
  std::vector<PathPoint> many(300000);
  for (PathPoint &p : many)
    p = {coordinate(random), coordinate(random)};
  for (char letter : {'B', 'C', 'L', 'P'}) {
    SCOPED_TRACE(letter);
    PathHandle path = build_ok({{0, 0}, many, letter, 100000});
    expect_well_formed(*path, {0, 0});
    // The path must report that it was simplified.
    EXPECT_NE(path->flags & VESK_SLIDER_PATH_SIMPLIFIED, 0u);
    // Even after simplifying, the length must be within one millionth of 100000.
    EXPECT_NEAR(path->length, 100000, 1e-6 * 100000);
  }
}

TEST(SliderGeometry, UnreadableInputIsAStatus) {
  Slider good = {{0, 0}, {{100, 0}}, 'L', 100};
  // Each copy differs from the good slider in one field only, so each refusal is traced to that
  // field.
  Slider nan_point = good, nan_length = good, big_length = good, letter = good, segment = good;
  nan_point.points[0].x = std::nanf("");
  nan_length.pixel_length = std::nan("");
  // Twice the largest pixel length the library accepts.
  big_length.pixel_length = 2 * VESK_GEOMETRY_MAX_PIXEL_LENGTH;
  letter.letter = 'X';
  segment.segments = {{'L', 0, 0, 5}}; // more points than the slider has
  for (const Slider *bad : {&nan_point, &nan_length, &big_length, &letter, &segment}) {
    PathHandle path;
    // Each must be refused as a bad record and return no path.
    EXPECT_EQ(build(*bad, path), VESK_GEOMETRY_BAD_RECORD);
    EXPECT_EQ(path, nullptr);
  }
  // The path is preset to a non-null value to show that the call writes null on an invalid
  // argument.
  VeskSliderPath *path = reinterpret_cast<VeskSliderPath *>(1);
  EXPECT_EQ(vesk_slider_path_create(nullptr, 0, &path), VESK_GEOMETRY_INVALID_ARGUMENT);
  EXPECT_EQ(path, nullptr);
  // Freeing null is accepted.
  vesk_slider_path_free(nullptr);
}

TEST(SliderGeometry, FromRecord) {
  // Object 0 is a circle and object 1 a slider, at the same position.
  HitObject objects[2] = {};
  objects[0] = {10, 20, VESK_HIT_CIRCLE, 0, 0, 0, -1, true, 0, {}};
  objects[1] = {10, 20, VESK_HIT_SLIDER, 0, 0, 0, 0, false, 0, {}};
  SliderRecord slider{};
  slider.point_count = 1;
  slider.repeats = 1;
  slider.curve_type = 'L';
  slider.pixel_length = 5;
  // With the head at 10, 20, the one control point 13, 24 lies 5 away, so pixel length 5 ends
  // exactly on it.
  PathPoint point = {13, 24};
  BeatmapRecord record{};
  record.hit_objects = {objects, 2};
  record.sliders = {&slider, 1};
  record.slider_points = {&point, 1};
  VeskSliderPath *path = nullptr;
  // Index 1 picks the slider object, which is matched to the record's single slider and point.
  ASSERT_EQ(vesk_slider_path_from_record(&record, 1, 0, &path), VESK_GEOMETRY_OK);
  expect_point(path->points[path->point_count - 1], 13, 24, 1e-12);
  vesk_slider_path_free(path);
  // Index 0 is a circle and index 2 is past the end. Both are argument errors.
  EXPECT_EQ(vesk_slider_path_from_record(&record, 0, 0, &path), VESK_GEOMETRY_INVALID_ARGUMENT);
  EXPECT_EQ(vesk_slider_path_from_record(&record, 2, 0, &path), VESK_GEOMETRY_INVALID_ARGUMENT);
  // The slider still claims one point while the points array is empty, so the record is bad.
  record.slider_points.count = 0;
  EXPECT_EQ(vesk_slider_path_from_record(&record, 1, 0, &path), VESK_GEOMETRY_BAD_RECORD);
}

} // namespace
