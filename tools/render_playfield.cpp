/*
 * Draws the hit objects that start inside one time window on the 512 x 384 playfield, as one SVG
 * document under a header. render_playfield_svg takes the circle radius from circle_size and the
 * palette from the map's combo colours, or the default ones. It picks at most max_drawn_objects
 * indices with objects_in and computes combo marks for every object in record order, so a drawn
 * object keeps its true number and colour. object_element then dispatches each index on its type
 * bits to the circle, slider or spinner builders; hold notes reuse the circle group. choose_window
 * supplies the window when a bound is missing.
 */
#include "render_playfield.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "record_arrays.h"
#include "render_svg.h"
#include "vesk/geometry.h"

namespace vesk::tool {
namespace {

// Canvas: the playfield with a margin for objects near its edges and a header above it.
constexpr double margin_x = 96, margin_top = 120, margin_bottom = 64;
// One playfield unit is one SVG unit; objects are drawn inside a group translated by margin_x and
// margin_top.
constexpr double playfield_width = 512, playfield_height = 384;
// 512 + 2 * 96 = 704 wide, and 120 + 384 + 64 = 568 high.
constexpr double canvas_width = playfield_width + 2 * margin_x;
constexpr double canvas_height = margin_top + playfield_height + margin_bottom;

// Bounds on the picture's size whatever the file: objects drawn, points per slider body.
constexpr std::size_t max_drawn_objects = 1000;
// Caps the points written per slider body through point_list's stride, whatever the engine
// returns.
constexpr std::uint32_t max_body_points = 2048;
constexpr double body_tolerance = 0.5;

// Amber, green, blue, red: for maps without combo colours.
constexpr std::uint32_t default_palette[] = {0xE8A33D, 0x4FB286, 0x4A90D9, 0xD9534F};

// Kind::none covers objects with none of the four bits; they draw nothing.
enum class Kind { circle, slider, spinner, hold, none };

// The first of the circle, slider, spinner and hold-note bits decides.
Kind kind_of(const HitObject &object) {
  // The bits are tested in this order, so an object with both the circle and slider bits is drawn
  // as a circle.
  if (object.type & VESK_HIT_CIRCLE)
    return Kind::circle;
  if (object.type & VESK_HIT_SLIDER)
    return Kind::slider;
  if (object.type & VESK_HIT_SPINNER)
    return Kind::spinner;
  if (object.type & VESK_HIT_HOLD)
    return Kind::hold;
  return Kind::none;
}

struct Style {
  double radius;
  std::span<const std::uint32_t> palette;
  std::string colour(const ComboMark &mark) const {
    // The slot grows across combos and wraps here: slot 5 with four colours picks the second one.
    // The palette is never empty, because render_playfield_svg falls back to default_palette.
    return svg_colour(palette[mark.colour_slot % palette.size()]);
  }
};

std::string point_list(const VeskSliderPath &path) {
  // Ceiling division, so 2048 points or fewer give a stride of 1. With 5000 points the stride is
  // 3, which keeps points 0, 3, ..., 4998 (1667 points) and then the last one.
  std::uint32_t stride = (path.point_count + max_body_points - 1) / max_body_points;
  std::string d = "M";
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on " " + std::string.
  auto append_point = [&d](const VeskPoint &point) {
    d.append(" ").append(svg_number(point.x)).append(" ").append(svg_number(point.y));
  };
  for (std::uint32_t i = 0; i < path.point_count; i += stride)
    append_point(path.points[i]);
  // The last point is appended only when the stride skipped it, so the body always ends on the
  // path's tail; 4999 % 3 is 1, so point 4999 is added.
  if ((path.point_count - 1) % stride != 0)
    append_point(path.points[path.point_count - 1]);
  return d;
}

std::string circle_element(const char *css_class, double x, double y, double r,
                           const std::string &fill, const std::string &extra = "") {
  // fill and extra are inserted as given, so they must already be attribute text; extra has to
  // begin with a space.
  return "<circle class=\"" + std::string(css_class) + "\" cx=\"" + svg_number(x) + "\" cy=\"" +
         svg_number(y) + "\" r=\"" + svg_number(r) + "\" fill=\"" + fill + "\"" + extra + "/>";
}

std::string combo_number(double x, double y, const Style &style, std::uint32_t number) {
  // The font size follows the radius, and dy shifts the baseline down so the digits sit around the
  // circle's centre.
  return "<text class=\"combo-number\" x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) +
         "\" dy=\"0.35em\" font-size=\"" + svg_number(style.radius * 0.85) + "\">" +
         std::to_string(number) + "</text>";
}

std::string circle_group(const HitObject &object, const ComboMark &mark, const Style &style,
                         const char *css_class) {
  // The head is drawn at 15/16 of the radius with a white stroke of radius / 8 centred on its
  // edge. At radius 32 that is a 30-unit circle with a 4-unit stroke, whose outer edge reaches
  // exactly 32.
  std::string stroke = " stroke=\"#ffffff\" stroke-width=\"" + svg_number(style.radius / 8) + "\"";
  return "<g class=\"" + std::string(css_class) + "\" data-time=\"" +
         svg_number(object.start_time) + "\">" +
         circle_element("head", object.x, object.y, style.radius * 15 / 16, style.colour(mark),
                        stroke) +
         combo_number(object.x, object.y, style, mark.number) + "</g>\n";
}

// A chevron on the tail that points back along the path: the slider runs more than once.
std::string repeat_arrow(const VeskSliderPath &path, double radius) {
  VeskPoint tail = path.points[path.point_count - 1];
  // Samples the point about radius units back from the tail, given as a fraction of path.length
  // and clamped at the start when the path is shorter than the radius. Radius 32 on a 200-unit
  // path samples at 0.84.
  VeskPoint before = vesk_slider_path_point_at(&path, std::max(0.0, 1 - radius / path.length));
  double dx = before.x - tail.x, dy = before.y - tail.y, norm = std::hypot(dx, dy);
  // Written as !(norm > 0), so a NaN length returns no arrow, just as a zero length does.
  if (!(norm > 0))
    return "";
  dx /= norm;
  dy /= norm;
  // Maps (along, across) from the frame of the unit direction back along the path into playfield
  // coordinates; across is that direction turned 90 degrees.
  auto at = [&](double along, double across) {
    return svg_number(tail.x + along * dx - across * dy) + "," +
           svg_number(tail.y + along * dy + across * dx);
  };
  double r = radius * 0.45;
  // Two wings sit 0.3 r behind the tail and r to either side, and the tip sits 0.7 r ahead along
  // the path, so the chevron points back into the slider.
  return "<polyline class=\"slider-repeat\" points=\"" + at(-0.3 * r, r) + " " + at(0.7 * r, 0) +
         " " + at(-0.3 * r, -r) + "\"/>";
}

std::string slider_group(const BeatmapRecord &record, std::size_t index, const ComboMark &mark,
                         const Style &style) {
  const HitObject &object = hit_objects(record)[index];
  std::string group = "<g class=\"slider\" data-time=\"" + svg_number(object.start_time) + "\">";
  VeskSliderPath *path = nullptr;
  // When the engine cannot build the path, the slider shows only its head and combo number.
  if (vesk_slider_path_from_record(&record, index, body_tolerance, &path) == VESK_GEOMETRY_OK) {
    // The path is released through vesk_slider_path_free when this block ends, even if a string
    // append throws.
    std::unique_ptr<VeskSliderPath, void (*)(VeskSliderPath *)> owned(path, vesk_slider_path_free);
    std::string d = point_list(*path);
    // The same path is stroked twice: a white border at the full diameter, then the coloured body
    // at 7/8 of it on top. This leaves a white rim of radius / 8 on each side.
    group += "<path class=\"slider-border\" d=\"" + d + "\" stroke-width=\"" +
             svg_number(2 * style.radius) + "\"/>";
    group += "<path class=\"slider-body\" d=\"" + d + "\" stroke=\"" + style.colour(mark) +
             "\" stroke-width=\"" + svg_number(2 * style.radius * 7 / 8) + "\"/>";
    VeskPoint tail = path->points[path->point_count - 1];
    group +=
        circle_element("slider-tail", tail.x, tail.y, style.radius * 15 / 16, "none",
                       " stroke=\"#ffffff\" stroke-width=\"" + svg_number(style.radius / 8) + "\"");
    // A repeat count above 1 means the slider runs back, so the chevron goes on the tail.
    if (path->repeats > 1)
      group += repeat_arrow(*path, style.radius);
  }
  // The head is appended after the body and tail, so it is painted on top of them.
  group +=
      circle_element("slider-head", object.x, object.y, style.radius * 15 / 16, style.colour(mark),
                     " stroke=\"#ffffff\" stroke-width=\"" + svg_number(style.radius / 8) + "\"");
  group += combo_number(object.x, object.y, style, mark.number);
  return group + "</g>\n";
}

std::string spinner_group(const HitObject &object) {
  std::string centre = " cx=\"" + svg_number(object.x) + "\" cy=\"" + svg_number(object.y) + "\"";
  // Spinners use fixed radii and ignore Style, so neither the combo colour nor the circle size
  // affects them.
  return "<g class=\"spinner\" data-time=\"" + svg_number(object.start_time) + "\">" +
         "<circle class=\"spinner-ring\"" + centre + " r=\"170\"/>" +
         "<circle class=\"spinner-ring\"" + centre + " r=\"110\"/>" +
         "<circle class=\"spinner-centre\"" + centre + " r=\"8\"/></g>\n";
}

std::string object_element(const BeatmapRecord &record, std::size_t index, const ComboMark &mark,
                           const Style &style) {
  const HitObject &object = hit_objects(record)[index];
  switch (kind_of(object)) {
  case Kind::circle:
    return circle_group(object, mark, style, "hit-circle");
  case Kind::slider:
    return slider_group(record, index, mark, style);
  case Kind::spinner:
    return spinner_group(object);
  case Kind::hold:
    return circle_group(object, mark, style, "hold-note");
  case Kind::none:
    break;
  }
  // Objects of Kind::none add nothing to the picture.
  return "";
}

// Indices of the objects that start inside the window, latest first: earlier objects are
// drawn last, on top, as a player sees them. At most max_drawn_objects, the earliest ones.
std::vector<std::size_t> objects_in(const BeatmapRecord &record, const TimeWindow &window,
                                    std::size_t &in_window) {
  std::vector<std::size_t> chosen;
  std::span<const HitObject> objects = hit_objects(record);
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i].start_time >= window.from && objects[i].start_time < window.to)
      chosen.push_back(i);
  // in_window counts every match before the cut, so the header can say "the first N are drawn".
  in_window = chosen.size();
  auto by_time = [&](std::size_t a, std::size_t b) {
    return objects[a].start_time < objects[b].start_time;
  };
  // The stable sort keeps record order among equal start times; keeping the first
  // max_drawn_objects then keeps the earliest ones.
  std::stable_sort(chosen.begin(), chosen.end(), by_time);
  if (chosen.size() > max_drawn_objects)
    chosen.resize(max_drawn_objects);
  // Reversed so the latest object is emitted first and the earliest is painted last, on top.
  std::reverse(chosen.begin(), chosen.end());
  return chosen;
}

// Heads beyond the margin around the playfield are outside the picture.
std::size_t count_off_picture(const BeatmapRecord &record, const std::vector<std::size_t> &drawn) {
  std::size_t off = 0;
  for (std::size_t index : drawn) {
    const HitObject &object = hit_objects(record)[index];
    // A head counts as off the picture when x is outside -96..608 or y is outside -120..448. NaN
    // coordinates fail every comparison and are counted too.
    off += !(object.x >= -margin_x && object.x <= playfield_width + margin_x &&
             object.y >= -margin_top && object.y <= playfield_height + margin_bottom);
  }
  return off;
}

std::string window_summary(const TimeWindow &window, std::size_t in_window, std::size_t drawn,
                           std::size_t off_picture, double radius) {
  // Reads, for example, "312 hit objects from 45000 to 55000 ms (0:45 – 0:55), circle radius 32".
  std::string summary = count_text(in_window, "hit object") + " from " + time_text(window.from) +
                        " to " + time_text(window.to) + " ms (" + clock_time(window.from) +
                        " \xE2\x80\x93 " + clock_time(window.to) + "), circle radius " +
                        svg_number(radius);
  if (drawn < in_window)
    summary += "; the first " + std::to_string(drawn) + " are drawn";
  if (off_picture != 0)
    summary += "; " + std::to_string(off_picture) + " outside the picture";
  return summary;
}

// One rule a line: the shared classes first, then those of the playfield's objects.
constexpr std::string_view playfield_style =
    ".heading{font-size:17px;font-weight:bold;fill:#f2f2f2}\n"
    ".note{font-size:12px;fill:#b8bcc6}\n"
    ".empty{font-size:20px;fill:#f2f2f2;text-anchor:middle}\n"
    ".combo-number{fill:#ffffff;font-weight:bold;text-anchor:middle}\n"
    ".slider-border{fill:none;stroke:#ffffff;stroke-linecap:round;stroke-linejoin:round}\n"
    ".slider-body{fill:none;stroke-linecap:round;stroke-linejoin:round;stroke-opacity:0.8}\n"
    ".slider-repeat{fill:none;stroke:#ffffff;stroke-width:3;stroke-linecap:round}\n"
    ".spinner-ring{fill:none;stroke:#f2f2f2;stroke-width:4;stroke-opacity:0.8}\n"
    ".spinner-centre{fill:#f2f2f2}\n";

} // namespace

double circle_radius(double circle_size) {
  if (std::isnan(circle_size))
    circle_size = 5;
  // Size 4 gives 36.48 and size 12 gives 0.64, which the clamp raises to 4. The clamp also caps
  // very low sizes at 64; size -2 gives 63.36.
  double radius = 32 * (1 - 0.14 * (circle_size - 5));
  return std::clamp(radius, 4.0, 64.0);
}

std::vector<ComboMark> combo_marks(const BeatmapRecord &record) {
  std::vector<ComboMark> marks;
  std::span<const HitObject> objects = hit_objects(record);
  marks.reserve(objects.size());
  // The number starts at 0 and is incremented before each push, so the first object of each combo
  // gets 1.
  ComboMark current = {0, 0};
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The first object always opens a combo, whatever its new_combo flag, and its slot is its
    // combo skip alone. Each later new combo advances by one plus its skip: skip 0 first, then a
    // new combo with skip 2, gives slots 0 and 3.
    if (objects[i].new_combo && i != 0) {
      current.colour_slot += 1 + objects[i].combo_skip;
      current.number = 0;
    } else if (i == 0) {
      current.colour_slot = objects[i].combo_skip;
    }
    ++current.number;
    marks.push_back(current);
  }
  return marks;
}

TimeWindow choose_window(const BeatmapRecord &record, std::optional<double> from,
                         std::optional<double> to) {
  // Given bounds are used as they are; nothing checks that from is below to.
  if (from && to)
    return {*from, *to};
  if (from)
    return {*from, *from + default_window_length};
  if (to)
    return {*to - default_window_length, *to};
  std::vector<double> starts;
  for (const HitObject &object : hit_objects(record))
    starts.push_back(object.start_time);
  if (starts.empty())
    return {0, default_window_length};
  std::sort(starts.begin(), starts.end());
  std::size_t best = 0, best_count = 0;
  // A two-pointer sweep over the sorted starts in which end only moves forward. For each first,
  // end - first counts the starts in [starts[first], starts[first] + 10000). Starts 0, 4000, 9000
  // and 15000 give counts 3, 2, 2 and 1. The strict > keeps the earliest window when counts tie.
  for (std::size_t first = 0, end = 0; first < starts.size(); ++first) {
    while (end < starts.size() && starts[end] < starts[first] + default_window_length)
      ++end;
    if (end - first > best_count) {
      best = first;
      best_count = end - first;
    }
  }
  return {starts[best], starts[best] + default_window_length};
}

std::string render_playfield_svg(const BeatmapRecord &record, const TimeWindow &window,
                                 std::string_view file_name) {
  std::span<const std::uint32_t> colours = combo_colours(record);
  // An empty list of combo colours falls back to default_palette, so Style::colour never takes a
  // modulo by zero.
  Style style = {circle_radius(record.circle_size),
                 colours.empty() ? std::span<const std::uint32_t>(default_palette) : colours};
  std::size_t in_window = 0;
  std::vector<std::size_t> drawn = objects_in(record, window, in_window);
  std::vector<ComboMark> marks = combo_marks(record);

  std::string svg = svg_document_start(canvas_width, canvas_height, playfield_style);
  svg += svg_text_element(margin_x, 36, "heading", map_heading(record));
  svg += svg_text_element(margin_x, 60, "note", svg_text(file_name));
  svg += svg_text_element(margin_x, 80, "note",
                          window_summary(window, in_window, drawn.size(),
                                         count_off_picture(record, drawn), style.radius));
  svg +=
      "<g transform=\"translate(" + svg_number(margin_x) + " " + svg_number(margin_top) + ")\">\n";
  svg += "<rect class=\"playfield\" width=\"512\" height=\"384\" fill=\"#262a33\" "
         "stroke=\"#4a5060\"/>\n";
  // The message separates a map with no objects from a window with none; when anything is drawn,
  // no message appears.
  if (hit_objects(record).empty())
    svg += svg_text_element(256, 192, "empty", "This map has no hit objects.");
  else if (drawn.empty())
    svg += svg_text_element(256, 192, "empty", "No hit objects in this time window.");
  // marks is indexed by record index, not by position in drawn, so combo numbers count every
  // object, drawn or not.
  for (std::size_t index : drawn)
    svg += object_element(record, index, marks[index], style);
  svg += "</g>\n</svg>\n";
  return svg;
}

} // namespace vesk::tool
