// Turns the curve kinds of slider paths into polylines, within fixed bounds on points and work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk::host {

struct Vec2 {
  double x = 0;
  double y = 0;
  friend bool operator==(Vec2, Vec2) = default;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
// (1 - t) a + t b, exact at both ends: t = 1 gives b itself.
inline Vec2 lerp(Vec2 a, Vec2 b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}
double distance(Vec2 a, Vec2 b);

// A run of control points that shares one curve letter; degree 0 means none was written.
struct CurveRun {
  char kind = 'B'; // 'B', 'C', 'L' or 'P'
  std::uint32_t degree = 0;
  std::span<const Vec2> points;
};

struct FlatteningLimits {
  double tolerance = 0.25;         // the largest gap allowed between a chord and the curve
  std::size_t max_points = 262144; // at least 2
  std::uint64_t work_budget = std::uint64_t{1} << 26; // point blends (one lerp each)
  std::uint32_t max_bezier_degree = 128;
  double max_arc_radius = 1.0e7;
};

// Collects the polyline. Neighbouring points are never equal. Once max_points are held, a new
// point replaces the last one, so the polyline still ends where the curve does.
class PolylineBuilder {
public:
  explicit PolylineBuilder(const FlatteningLimits &limits) : limits_(limits) {}

  void add(Vec2 point);
  // Takes `work` from the budget, or reports that it is spent (and marks the result simplified).
  bool spend(std::uint64_t work);
  std::uint64_t remaining_work() const { return work_left_; }
  const FlatteningLimits &limits() const { return limits_; }
  void mark_simplified() { simplified_ = true; }

  bool simplified() const { return simplified_; }
  std::vector<Vec2> &points() { return points_; }

private:
  const FlatteningLimits &limits_;
  std::vector<Vec2> points_;
  std::uint64_t work_left_ = limits_.work_budget;
  bool simplified_ = false;
};

// Appends the run's curve. The run's first point is appended too (or dropped as a repeat of
// the builder's last point, which is how consecutive runs share their joining point).
void flatten_run(const CurveRun &run, PolylineBuilder &builder);

} // namespace vesk::host
