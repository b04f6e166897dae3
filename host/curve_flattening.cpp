#include "curve_flattening.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::host {

double distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

void PolylineBuilder::add(Vec2 point) {
  if (!points_.empty() && points_.back() == point)
    return;
  if (points_.size() >= limits_.max_points) {
    simplified_ = true;
    points_.back() = point;
    if (points_.size() >= 2 && points_[points_.size() - 2] == point)
      points_.pop_back();
    return;
  }
  points_.push_back(point);
}

bool PolylineBuilder::spend(std::uint64_t work) {
  if (work > work_left_) {
    simplified_ = true;
    return false;
  }
  work_left_ -= work;
  return true;
}

namespace {

constexpr std::uint32_t max_steps_per_piece = 4096;

// Uniform steps over a parameter interval of length 1 keep every chord within `tolerance` of a
// curve whose second derivative stays below `bound`: a chord spanning a parameter length h is
// never farther than h^2 * bound / 8 from its arc.
std::uint32_t steps_for_bound(double bound, double tolerance) {
  double steps = std::ceil(std::sqrt(bound / (8.0 * tolerance)));
  if (!(steps >= 1.0))
    return 1;
  return steps >= max_steps_per_piece ? max_steps_per_piece : static_cast<std::uint32_t>(steps);
}

// Fewer steps when the budget cannot pay for all of them; 0 when it cannot pay for one.
std::uint32_t affordable_steps(PolylineBuilder &builder, std::uint32_t steps,
                               std::uint64_t work_per_step) {
  std::uint64_t affordable = builder.remaining_work() / std::max<std::uint64_t>(work_per_step, 1);
  if (affordable < steps) {
    builder.mark_simplified();
    steps = static_cast<std::uint32_t>(affordable);
  }
  builder.spend(steps * work_per_step);
  return steps;
}

void add_all(std::span<const Vec2> points, PolylineBuilder &builder) {
  for (Vec2 point : points)
    builder.add(point);
}

// de Casteljau: repeated blends of neighbours, each a convex combination, so the result stays in
// the control points' hull whatever their size.
Vec2 bezier_point(std::span<const Vec2> control, double t, std::vector<Vec2> &scratch) {
  scratch.assign(control.begin(), control.end());
  for (std::size_t level = scratch.size() - 1; level > 0; --level)
    for (std::size_t i = 0; i < level; ++i)
      scratch[i] = lerp(scratch[i], scratch[i + 1], t);
  return scratch[0];
}

// The second derivative of a Bezier curve of degree n is a Bezier curve whose control points
// are n (n - 1) times the second differences of the control points.
double bezier_second_derivative_bound(std::span<const Vec2> control) {
  double largest = 0;
  for (std::size_t i = 0; i + 2 < control.size(); ++i) {
    Vec2 second = control[i + 2] - 2.0 * control[i + 1] + control[i];
    largest = std::max(largest, std::hypot(second.x, second.y));
  }
  double n = static_cast<double>(control.size() - 1);
  return n * (n - 1) * largest;
}

void flatten_bezier(std::span<const Vec2> control, PolylineBuilder &builder) {
  builder.add(control.front());
  if (control.size() <= 2) {
    builder.add(control.back());
    return;
  }
  std::uint32_t wanted =
      steps_for_bound(bezier_second_derivative_bound(control), builder.limits().tolerance);
  std::uint64_t blends = control.size() * (control.size() - 1) / 2;
  std::uint32_t steps = affordable_steps(builder, wanted, blends);
  if (steps == 0) {
    add_all(control, builder);
    return;
  }
  std::vector<Vec2> scratch;
  for (std::uint32_t step = 1; step < steps; ++step)
    builder.add(bezier_point(control, static_cast<double>(step) / steps, scratch));
  builder.add(control.back());
}

// A clamped uniform B-spline of degree d over m control points (d < m): knots 0 (d + 1 times),
// 1, 2, ..., m - d - 1, then m - d (d + 1 times). Span j covers the parameters [j, j + 1].
class ClampedBSpline {
public:
  ClampedBSpline(std::span<const Vec2> control, std::uint32_t degree)
      : control_(control), degree_(degree),
        last_knot_(static_cast<double>(control.size() - degree)) {}

  std::size_t span_count() const { return control_.size() - degree_; }

  // de Boor's blends on span j, at u in [j, j + 1].
  Vec2 point(std::size_t span, double u, std::vector<Vec2> &scratch) const {
    std::size_t k = span + degree_; // the knot that opens the span
    scratch.assign(control_.begin() + static_cast<std::ptrdiff_t>(span),
                   control_.begin() + static_cast<std::ptrdiff_t>(span + degree_ + 1));
    for (std::size_t r = 1; r <= degree_; ++r)
      for (std::size_t i = degree_; i >= r; --i) {
        double low = knot(i + k - degree_), high = knot(i + 1 + k - r);
        scratch[i] = lerp(scratch[i - 1], scratch[i], (u - low) / (high - low));
      }
    return scratch[degree_];
  }

  // Derivative control points are d (P[i+1] - P[i]) over knot gaps of at least 1 on any span,
  // and the second derivative's are (d - 1) times differences of those: so 2 d (d - 1) times
  // the largest step between the span's control points bounds it.
  double second_derivative_bound(std::size_t span) const {
    double largest = 0;
    for (std::size_t i = span; i < span + degree_; ++i)
      largest = std::max(largest, distance(control_[i], control_[i + 1]));
    double d = degree_;
    return 2.0 * d * (d - 1) * largest;
  }

private:
  double knot(std::size_t index) const {
    double value = static_cast<double>(index) - degree_;
    return std::clamp(value, 0.0, last_knot_);
  }

  std::span<const Vec2> control_;
  std::size_t degree_;
  double last_knot_;
};

void flatten_bspline(std::span<const Vec2> control, std::uint32_t degree,
                     PolylineBuilder &builder) {
  ClampedBSpline spline(control, degree);
  std::uint64_t blends = std::uint64_t{degree} * (degree + 1) / 2;
  std::vector<Vec2> scratch;
  builder.add(control.front());
  for (std::size_t span = 0; span < spline.span_count(); ++span) {
    std::uint32_t wanted =
        steps_for_bound(spline.second_derivative_bound(span), builder.limits().tolerance);
    std::uint32_t steps = affordable_steps(builder, wanted, blends);
    if (steps == 0) { // out of budget: the rest is its control polygon
      add_all(control.subspan(span + 1), builder);
      return;
    }
    for (std::uint32_t step = 1; step <= steps; ++step)
      builder.add(spline.point(span, static_cast<double>(span) + static_cast<double>(step) / steps,
                               scratch));
  }
  builder.add(control.back());
}

// One piece of a 'B' run (no two neighbours equal inside it).
void flatten_bezier_piece(std::span<const Vec2> piece, std::uint32_t degree,
                          PolylineBuilder &builder) {
  std::uint32_t full_degree = static_cast<std::uint32_t>(
      std::min<std::size_t>(piece.size() - 1, builder.limits().max_bezier_degree));
  std::uint32_t chosen = degree == 0 ? full_degree : std::min(degree, full_degree);
  if (chosen + 1 == piece.size())
    flatten_bezier(piece, builder);
  else if (chosen <= 1)
    add_all(piece, builder);
  else
    flatten_bspline(piece, chosen, builder);
}

// Two equal neighbouring control points end one piece and start the next.
void flatten_bezier_run(std::span<const Vec2> points, std::uint32_t degree,
                        PolylineBuilder &builder) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && !(points[i] == points[i - 1]))
      continue;
    flatten_bezier_piece(points.subspan(start, i - start), degree, builder);
    start = i;
  }
}

// Each piece P[i] -> P[i+1] of a uniform Catmull-Rom spline is the cubic Bezier curve with inner
// control points P[i] + (P[i+1] - P[i-1]) / 6 and P[i+1] - (P[i+2] - P[i]) / 6.
void flatten_catmull_rom(std::span<const Vec2> points, PolylineBuilder &builder) {
  builder.add(points.front());
  std::size_t last = points.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    Vec2 before = points[i == 0 ? 0 : i - 1];
    Vec2 after = points[std::min(i + 2, last)];
    Vec2 cubic[4] = {points[i], points[i] + (1.0 / 6.0) * (points[i + 1] - before),
                     points[i + 1] - (1.0 / 6.0) * (after - points[i]), points[i + 1]};
    flatten_bezier(cubic, builder);
  }
}

struct Circle {
  Vec2 centre;
  double radius = 0;
};

// The circle through a, b and c from the perpendicular bisectors of ab and ac; false when the
// points are (nearly) on one line or two coincide.
bool circle_through(Vec2 a, Vec2 b, Vec2 c, double max_radius, Circle &circle) {
  Vec2 ab = b - a, ac = c - a;
  double twice_cross = 2.0 * (ab.x * ac.y - ab.y * ac.x);
  if (a == b || b == c || a == c || twice_cross == 0)
    return false;
  double ab2 = ab.x * ab.x + ab.y * ab.y, ac2 = ac.x * ac.x + ac.y * ac.y;
  Vec2 offset = {(ac.y * ab2 - ab.y * ac2) / twice_cross, (ab.x * ac2 - ac.x * ab2) / twice_cross};
  circle = {a + offset, std::hypot(offset.x, offset.y)};
  return std::isfinite(circle.radius) && circle.radius > 0 && circle.radius <= max_radius &&
         std::isfinite(circle.centre.x) && std::isfinite(circle.centre.y);
}

// The arc from a through b to c. It turns the way the triangle abc does (the cross product's
// sign), by less than a full turn.
bool flatten_arc(std::span<const Vec2> points, PolylineBuilder &builder) {
  Vec2 a = points[0], b = points[1], c = points[2];
  Circle circle;
  if (!circle_through(a, b, c, builder.limits().max_arc_radius, circle))
    return false;
  constexpr double full_turn = 2 * std::numbers::pi;
  double start = std::atan2(a.y - circle.centre.y, a.x - circle.centre.x);
  double sweep = std::atan2(c.y - circle.centre.y, c.x - circle.centre.x) - start;
  bool turns_positive = (b - a).x * (c - a).y - (b - a).y * (c - a).x > 0;
  if (turns_positive && sweep <= 0)
    sweep += full_turn;
  if (!turns_positive && sweep >= 0)
    sweep -= full_turn;
  // A chord spanning the angle s strays r (1 - cos(s / 2)) from the arc.
  double ratio = std::min(builder.limits().tolerance / circle.radius, 1.0);
  double step = std::min(2.0 * std::acos(1.0 - ratio), std::numbers::pi / 8);
  auto steps = static_cast<std::uint32_t>(
      std::min(std::ceil(std::fabs(sweep) / step), double{max_steps_per_piece}));
  steps = std::max(affordable_steps(builder, steps, 4), 1u);
  builder.add(a);
  for (std::uint32_t i = 1; i < steps; ++i) {
    double angle = start + sweep * i / steps;
    builder.add({circle.centre.x + circle.radius * std::cos(angle),
                 circle.centre.y + circle.radius * std::sin(angle)});
  }
  builder.add(c);
  return true;
}

} // namespace

void flatten_run(const CurveRun &run, PolylineBuilder &builder) {
  if (run.points.empty())
    return;
  switch (run.kind) {
  case 'L':
    add_all(run.points, builder);
    return;
  case 'C':
    flatten_catmull_rom(run.points, builder);
    return;
  case 'P':
    if (run.points.size() == 3 && flatten_arc(run.points, builder))
      return;
    flatten_bezier_run(run.points, 0, builder);
    return;
  default:
    flatten_bezier_run(run.points, run.degree, builder);
    return;
  }
}

} // namespace vesk::host
