/* vesk slider geometry: where a parsed slider goes.
 *
 * The parse stores a slider's path as written: a curve letter, control points and, from format
 * version 128, the places where the letter changes (PathSegment). This part of the host library
 * turns that into a polyline of the playfield (512 x 384 units, y pointing down), cut or
 * extended to the slider's pixel_length, and answers where the ball is at any point of the slide.
 *
 *     VeskSliderPath *path = NULL;
 *     if (vesk_slider_path_from_record(&record, hit_object_index, 0.0, &path) == VESK_GEOMETRY_OK)
 * { VeskPoint tail = path->points[path->point_count - 1]; VeskPoint middle =
 * vesk_slider_path_point_at(path, 0.5); vesk_slider_path_free(path);
 *     }
 *
 * The control points of a slider are its hit object's (x, y), the head, followed by the
 * slider's PathPoints. Without segments the whole list follows the slider's curve_type. With
 * segments, segment 0 runs from the head through its point_count PathPoints, and every later
 * segment over its own PathPoints (it shares its first one with the segment before).
 *
 * Curve kinds, with the choices this library makes:
 *   'L' the control points joined by straight lines.
 *   'P' the arc of the circle through exactly three control points, from the first through the
 *       second to the third. With another number of points, with two points that coincide, or
 *       with three points so nearly on one line that the circle's radius exceeds
 *       VESK_GEOMETRY_MAX_ARC_RADIUS, the points are read as 'B'.
 *   'B' a Bezier curve. Two equal neighbouring control points end one piece and start the next,
 *       so a path can have corners. Without a degree, each piece is the Bezier curve of all its
 *       points. A segment with a degree d (has_degree) makes each piece the clamped uniform
 *       B-spline of degree min(d, points - 1): it starts and ends at the piece's end points,
 *       and with d >= points - 1 it is exactly the Bezier curve of the piece; d = 1 joins the
 *       points by straight lines. A piece of more than VESK_GEOMETRY_MAX_BEZIER_DEGREE + 1
 *       points is drawn as the B-spline of that degree, which keeps the work per point bounded.
 *   'C' the uniform Catmull-Rom spline through every control point, the end points doubled to
 *       give the first and last pieces their tangents.
 *
 * Length: with a pixel_length above 0 the polyline is cut at that distance from the head, or,
 * when shorter, extended in a straight line along the direction of its last piece of non-zero
 * length. A pixel_length of 0 (the parse stores 0 when the field is absent) keeps the curve's
 * own length (flag VESK_SLIDER_PATH_NATURAL_LENGTH). A path whose control points all coincide
 * has no direction to extend along: it is the head alone, of length 0 (flag
 * VESK_SLIDER_PATH_DEGENERATE). The length is exact up to the rounding of the coordinates:
 * near the largest floats, neighbouring doubles are 1e22 apart.
 *
 * Curves are flattened so that no chord strays more than `tolerance` units from the exact
 * curve (0 or a non-finite value: VESK_GEOMETRY_DEFAULT_TOLERANCE; clamped to 0.001..100).
 * The work is bounded whatever the input: at most VESK_GEOMETRY_MAX_POINTS points per path and
 * a fixed number of curve evaluations. When a bound is reached the rest of the path is drawn
 * coarser (its control polygon, or a chord to the last point) and VESK_SLIDER_PATH_SIMPLIFIED
 * is set; the polyline still starts at the head and is still cut to pixel_length.
 *
 * Memory: every path is one allocation, freed by vesk_slider_path_free. Functions return a
 * status and never abort; they keep no state, so calls may run on several threads at once.
 *
 * This header compiles as C11 and as C++.
 */
#ifndef VESK_GEOMETRY_H
#define VESK_GEOMETRY_H

#include <stdint.h>

#include "engine.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t VeskGeometryStatus;
#define VESK_GEOMETRY_OK 0
/* A null pointer, or a hit object index that is not a slider of the record. */
#define VESK_GEOMETRY_INVALID_ARGUMENT 1
/* The slider's indices leave its arrays, a coordinate is not finite, or pixel_length is not
 * a number from 0 to VESK_GEOMETRY_MAX_PIXEL_LENGTH. A parse never produces such a record. */
#define VESK_GEOMETRY_BAD_RECORD 2
#define VESK_GEOMETRY_OUT_OF_MEMORY 3

#define VESK_GEOMETRY_DEFAULT_TOLERANCE 0.25
#define VESK_GEOMETRY_MAX_POINTS 262144u
#define VESK_GEOMETRY_MAX_BEZIER_DEGREE 128u
#define VESK_GEOMETRY_MAX_ARC_RADIUS 1.0e7
#define VESK_GEOMETRY_MAX_PIXEL_LENGTH 1.0e9

typedef struct VeskPoint {
  double x;
  double y;
} VeskPoint;

/* Bits of VeskSliderPath.flags. */
#define VESK_SLIDER_PATH_DEGENERATE 1u     /* no direction: the path is its head alone */
#define VESK_SLIDER_PATH_SIMPLIFIED 2u     /* a work bound was reached; see above */
#define VESK_SLIDER_PATH_NATURAL_LENGTH 4u /* pixel_length was 0: the curve's own length */
#define VESK_SLIDER_PATH_EXTENDED 8u       /* the curve was shorter than pixel_length */

/* A slider's path, read-only for the host. */
typedef struct VeskSliderPath {
  const VeskPoint *points; /* point_count points; points[0] is the head */
  const double *distances; /* distances[i]: length of the polyline from the head to points[i] */
  uint32_t point_count;    /* at least 1; no two neighbouring points are equal */
  uint32_t flags;          /* VESK_SLIDER_PATH_* */
  double length;           /* distances[point_count - 1]: pixel_length, but see the flags */
  int32_t repeats;         /* the slider's, at least 1 */
} VeskSliderPath;

/* What one slider's path is made of, for hosts that keep the arrays elsewhere than in a
 * BeatmapRecord. segments and points are the record's whole arrays, with their element counts;
 * slider's indices point into them. */
typedef struct VeskSliderSource {
  PathPoint head; /* the hit object's x and y */
  const SliderRecord *slider;
  const PathSegment *segments;
  uint64_t segment_count;
  const PathPoint *points;
  uint64_t point_count;
} VeskSliderSource;

/* Computes the path of one slider. On VESK_GEOMETRY_OK *path holds a path that the caller frees
 * with vesk_slider_path_free; on any other status *path is NULL. */
VeskGeometryStatus vesk_slider_path_create(const VeskSliderSource *source, double tolerance,
                                           VeskSliderPath **path);

/* The same for hit object hit_object_index of a parsed record, whose slots hold element counts
 * (as they do after a parse). A hit object that is not a slider gives
 * VESK_GEOMETRY_INVALID_ARGUMENT. */
VeskGeometryStatus vesk_slider_path_from_record(const BeatmapRecord *record,
                                                uint64_t hit_object_index, double tolerance,
                                                VeskSliderPath **path);

/* Frees a path; NULL is allowed. */
void vesk_slider_path_free(VeskSliderPath *path);

/* The point at fraction (0 = head, 1 = the path's end) of the path's length, measured along
 * the polyline. A fraction outside 0..1 is clamped; NaN counts as 0. */
VeskPoint vesk_slider_path_point_at(const VeskSliderPath *path, double fraction);

/* Where the ball is at progress (0 = the slider's start time, 1 = its end) of the whole slider:
 * it runs the path repeats times, forward on odd runs and back on even ones. So progress 1 is
 * the path's end for an odd number of repeats and the head for an even one. Clamped like
 * vesk_slider_path_point_at. */
VeskPoint vesk_slider_path_position(const VeskSliderPath *path, double progress);

#ifdef __cplusplus
} /* extern "C" */
#endif

VESK_STATIC_ASSERT(sizeof(VeskPoint) == 16, "VeskPoint layout");
VESK_STATIC_ASSERT(sizeof(VeskSliderPath) == 40, "VeskSliderPath layout");
VESK_STATIC_ASSERT(offsetof(VeskSliderPath, length) == 24, "VeskSliderPath layout");
VESK_STATIC_ASSERT(offsetof(VeskSliderPath, repeats) == 32, "VeskSliderPath layout");
VESK_STATIC_ASSERT(sizeof(VeskSliderSource) == 48, "VeskSliderSource layout");
VESK_STATIC_ASSERT(offsetof(VeskSliderSource, slider) == 8, "VeskSliderSource layout");

#endif /* VESK_GEOMETRY_H */
