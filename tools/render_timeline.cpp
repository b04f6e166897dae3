/*
 * Draws a map's whole timeline as one SVG. It shows hit objects per second as bars, tempo and
 * slider velocity as step lines, kiai and omitted first bar lines in an effects strip, breaks as
 * light bands, and a time axis. render_timeline_svg sorts the timing points, finds one time range
 * covering everything that has a time, widens it to whole density bins, and passes it to each
 * panel. Every panel converts times to x through TimeRange::x. When nothing has a time, the
 * picture stops after the header with a message.
 */
#include "render_timeline.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "record_arrays.h"
#include "render_svg.h"

namespace vesk::tool {
namespace {

// The vertical bands from top to bottom are the density panel, the timing panel, the effects strip
// and the axis line; all of them share the 90..1110 plot width.
constexpr double canvas_width = 1200, canvas_height = 540;
constexpr double plot_left = 90, plot_right = 1110, plot_width = plot_right - plot_left;
constexpr double density_top = 112, density_bottom = 252;
constexpr double timing_top = 290, timing_bottom = 430;
constexpr double effects_top = 442, effects_bottom = 458;
constexpr double axis_y = 466;
// At least two pixels per density bar, so the number of bars is bounded on any map.
constexpr double max_bins = plot_width / 2;
constexpr double min_label_gap = 56; // pixels between two tempo labels

// Timing points in time order (a file may list them out of order).
std::vector<TimingPoint> sorted_timing_points(const BeatmapRecord &record) {
  const auto *first = static_cast<const TimingPoint *>(record.timing_points.data);
  // Copied so the points can be sorted. The stable sort keeps the file's order among points that
  // share a time, which later decides which velocity step comes last.
  std::vector<TimingPoint> points(first, first + record.timing_points.count);
  std::stable_sort(points.begin(), points.end(),
                   [](const TimingPoint &a, const TimingPoint &b) { return a.time < b.time; });
  return points;
}

struct TimeRange {
  double start = 0;
  double end = 0;
  // A linear map from [start, end] onto [90, 1110]: over 0..60000, time 30000 lands at 600. end
  // exceeds start once find_time_range succeeds, because end is at least start + 1000.
  double x(double time) const { return plot_left + (time - start) / (end - start) * plot_width; }
};

// Everything that has a time: object starts and ends, timing points, breaks; and the audio's
// start, 0, unless the map lies far from it. At least a second.
bool find_time_range(const BeatmapRecord &record, const std::vector<TimingPoint> &timing,
                     TimeRange &range) {
  std::vector<double> times;
  for (const HitObject &object : hit_objects(record)) {
    times.push_back(object.start_time);
    // An end time before the start counts as the start.
    times.push_back(std::max(object.start_time, object.end_time));
  }
  for (const TimingPoint &point : timing)
    times.push_back(point.time);
  for (const BreakPeriod &period : breaks(record)) {
    times.push_back(period.start_time);
    times.push_back(period.end_time);
  }
  if (times.empty())
    return false;
  auto [low, high] = std::minmax_element(times.begin(), times.end());
  // A range whose first time lies strictly between 0 and 60 s is pulled back to 0 so the lead-in
  // shows. A first time at 0 or below, or at 60 s or later, opens the range itself: 1500 gives
  // start 0, and 90000 gives start 90000.
  double start = *low > 0 && *low < 60000 ? 0 : *low;
  // A single time at 90000 gives 90000..91000.
  range = {start, std::max(*high, start + 1000)};
  return true;
}

std::string rect(const char *css_class, double x, double y, double width, double height) {
  // Widths are at least 0.5 so zero-length spans stay visible, and negative heights become 0.
  return "<rect class=\"" + std::string(css_class) + "\" x=\"" + svg_number(x) + "\" y=\"" +
         svg_number(y) + "\" width=\"" + svg_number(std::max(width, 0.5)) + "\" height=\"" +
         svg_number(std::max(height, 0.0)) + "\"/>\n";
}

std::string line(const char *css_class, double x1, double y1, double x2, double y2) {
  return "<line class=\"" + std::string(css_class) + "\" x1=\"" + svg_number(x1) + "\" y1=\"" +
         svg_number(y1) + "\" x2=\"" + svg_number(x2) + "\" y2=\"" + svg_number(y2) + "\"/>\n";
}

std::string break_bands(const BeatmapRecord &record, const TimeRange &range) {
  std::string svg;
  for (const BreakPeriod &period : breaks(record)) {
    double x = range.x(period.start_time);
    svg +=
        rect("break", x, density_top, range.x(period.end_time) - x, effects_bottom - density_top);
    svg += svg_text_element(x + 3, density_top + 12, "break-label", "break");
  }
  return svg;
}

// Whole seconds per bin: one, or more when the map is longer than max_bins seconds.
double density_bin_length(const TimeRange &range) {
  // A 240 s range fits in 510 one-second bins. A 1200 s range gives ceil(1200 / 510) = 3, so bins
  // of 3000 ms.
  return 1000 * std::max(1.0, std::ceil((range.end - range.start) / 1000 / max_bins));
}

// The range grows to whole bins, so that an object at its very end still gets a visible bar.
void round_up_to_bins(TimeRange &range) {
  double bin_length = density_bin_length(range);
  // floor + 1 adds a bin even when the length is already whole: 0..60000 with one-second bins
  // becomes 0..61000.
  range.end = range.start + (std::floor((range.end - range.start) / bin_length) + 1) * bin_length;
}

std::string density_panel(const BeatmapRecord &record, const TimeRange &range) {
  std::span<const HitObject> objects = hit_objects(record);
  std::string svg =
      svg_text_element(plot_left, density_top - 8, "panel-title", "hit objects per second");
  if (objects.empty())
    return svg + svg_text_element(plot_left + plot_width / 2, (density_top + density_bottom) / 2,
                                  "empty", "This map has no hit objects.");
  // The bin length is computed again from the widened range.
  double bin_length = density_bin_length(range), bin_seconds = bin_length / 1000;
  auto bins = static_cast<std::size_t>(std::ceil((range.end - range.start) / bin_length));
  std::vector<std::uint32_t> counts(bins, 0);
  for (const HitObject &object : objects) {
    auto bin = static_cast<std::size_t>((object.start_time - range.start) / bin_length);
    // The min keeps the index inside the counts vector for a start that lands on the range's end.
    ++counts[std::min(bin, bins - 1)];
  }
  // The map has at least one object, so peak is at least 1 and the division below is defined.
  std::uint32_t peak = *std::max_element(counts.begin(), counts.end());
  double height = density_bottom - density_top;
  for (std::size_t i = 0; i < bins; ++i) {
    if (counts[i] == 0)
      continue;
    double x = range.x(range.start + static_cast<double>(i) * bin_length);
    // Bars are scaled to the busiest bin: with a peak of 8, a count of 2 gives a quarter of 140,
    // which is 35 pixels.
    double bar = counts[i] / static_cast<double>(peak) * height;
    svg += rect("density-bar", x, density_bottom - bar,
                range.x(range.start + static_cast<double>(i + 1) * bin_length) - x, bar);
  }
  // The label becomes, for example, "12 per 3 s" when bins are longer than a second.
  std::string unit = bin_seconds == 1 ? "" : " per " + label_number(bin_seconds) + " s";
  svg += svg_text_element(plot_left - 6, density_top + 4, "axis-label end",
                          std::to_string(peak) + unit);
  svg += svg_text_element(plot_left - 6, density_bottom, "axis-label end", "0");
  return svg;
}

struct Step {
  double time;
  double value;
};

// Tempo from uninherited points; slider velocity from inherited ones (a negative beat length
// -100 / v sets velocity v), back to 1 at every uninherited point.
void tempo_and_velocity(const std::vector<TimingPoint> &timing, std::vector<Step> &tempo,
                        std::vector<Step> &velocity) {
  for (const TimingPoint &point : timing) {
    bool usable = std::isfinite(point.beat_length);
    // A beat length of 500 gives 120 BPM, and an inherited -50 gives velocity 2. A non-finite or
    // non-positive uninherited beat length adds no tempo step but still resets velocity to 1. An
    // inherited point that is not finite and negative sets velocity 1.
    if (point.uninherited) {
      if (usable && point.beat_length > 0)
        tempo.push_back({point.time, 60000 / point.beat_length});
      velocity.push_back({point.time, 1});
    } else {
      velocity.push_back(
          {point.time, usable && point.beat_length < 0 ? -100 / point.beat_length : 1});
    }
  }
}

// A step line over the timing panel, values scaled between low and high.
std::string step_line(const char *css_class, const std::vector<Step> &steps, const TimeRange &range,
                      double low, double high) {
  auto y = [&](double value) {
    // low maps to timing_bottom and high to timing_top.
    return timing_bottom - (value - low) / (high - low) * (timing_bottom - timing_top);
  };
  std::string points;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Each step runs flat to the next step's time, or to the range's end, so the polyline's joins
    // draw the vertical jumps.
    double next = i + 1 < steps.size() ? steps[i + 1].time : range.end;
    double level = y(steps[i].value);
    points += svg_number(range.x(steps[i].time)) + "," + svg_number(level) + " " +
              svg_number(range.x(next)) + "," + svg_number(level) + " ";
  }
  return "<polyline class=\"" + std::string(css_class) + "\" points=\"" + points + "\"/>\n";
}

std::string tempo_labels(const std::vector<Step> &tempo, const TimeRange &range, double low,
                         double high) {
  std::string svg;
  double last_x = -1e9, last_value = NAN;
  for (const Step &step : tempo) {
    double x = range.x(step.time);
    // A label is skipped when it falls within 56 px of the last drawn label or repeats that
    // label's value. last_x starts far to the left, so the first step is always labelled.
    if (x - last_x < min_label_gap || step.value == last_value)
      continue;
    double y = timing_bottom - (step.value - low) / (high - low) * (timing_bottom - timing_top);
    svg += svg_text_element(x + 2, y - 4, "bpm-label", label_number(step.value));
    last_x = x;
    last_value = step.value;
  }
  return svg;
}

std::string timing_panel(const std::vector<TimingPoint> &timing, const TimeRange &range) {
  std::string svg = svg_text_element(plot_left, timing_top - 8, "panel-title",
                                     "tempo (BPM, orange) and slider velocity (\xC3\x97, blue)");
  if (timing.empty())
    return svg + svg_text_element(plot_left + plot_width / 2, (timing_top + timing_bottom) / 2,
                                  "empty", "This map has no timing points.");
  std::vector<Step> tempo, velocity;
  tempo_and_velocity(timing, tempo, velocity);
  if (!tempo.empty()) {
    auto [low, high] = std::minmax_element(tempo.begin(), tempo.end(),
                                           [](Step a, Step b) { return a.value < b.value; });
    // The scale is padded by 10 per cent: 120..180 BPM becomes 108..198. A single tempo still gets
    // a non-empty scale, since every tempo is positive.
    double bottom = low->value * 0.9, top = high->value * 1.1;
    svg += step_line("bpm", tempo, range, bottom, top);
    svg += tempo_labels(tempo, range, bottom, top);
  }
  // Starting at 2 keeps the velocity scale at least 0..2.2x, even when every velocity is 1.
  double fastest = 2;
  for (const Step &step : velocity)
    fastest = std::max(fastest, step.value);
  svg += step_line("velocity", velocity, range, 0, fastest * 1.1);
  svg += svg_text_element(plot_right + 6, timing_top + 4, "axis-label",
                          label_number(fastest * 1.1) + "\xC3\x97");
  svg += svg_text_element(plot_right + 6, timing_bottom, "axis-label", "0\xC3\x97");
  return svg;
}

// Kiai (effect bit 0) as bands up to the next point without it; bit 3 (the first bar line
// left out) as a tick.
std::string effects_strip(const std::vector<TimingPoint> &timing, const TimeRange &range) {
  std::string svg =
      svg_text_element(plot_left - 6, effects_bottom - 3, "axis-label end", "effects");
  for (std::size_t i = 0; i < timing.size(); ++i) {
    double x = range.x(timing[i].time);
    // Each point with bit 0 draws its own band to the next sorted point, so a run of kiai points
    // shows as adjacent bands up to the first point without the bit.
    if (timing[i].effects & 1) {
      double next = i + 1 < timing.size() ? timing[i + 1].time : range.end;
      svg += rect("kiai", x, effects_top, range.x(next) - x, effects_bottom - effects_top);
    }
    if (timing[i].effects & 8)
      svg += line("omit-barline", x, effects_top - 4, x, effects_bottom + 4);
  }
  return svg;
}

// Ticks at a round number of seconds, about ten across.
std::string time_axis(const TimeRange &range) {
  std::string svg = line("axis", plot_left, axis_y, plot_right, axis_y);
  double span = range.end - range.start;
  double step = 1000;
  // Takes the first step that gives at most 12 ticks: a 240000 ms range gets 16 ticks at 15 s, so
  // 30 s (8 ticks) is chosen.
  for (double candidate : {1e3, 2e3, 5e3, 1e4, 15e3, 3e4, 6e4, 12e4, 3e5, 6e5, 18e5, 36e5})
    if (span / candidate <= 12) {
      step = candidate;
      break;
    }
  // Past the list's last step, that is beyond 12 hours, the step becomes a whole number of hours.
  if (span / step > 12)
    step = std::ceil(span / 12 / 36e5) * 36e5;
  // Ticks start at the first multiple of step at or after range.start, which also works for
  // negative starts.
  for (double tick = std::ceil(range.start / step) * step; tick <= range.end; tick += step) {
    double x = range.x(tick);
    svg += line("axis", x, axis_y, x, axis_y + 5);
    svg += svg_text_element(x, axis_y + 18, "tick-label", clock_time(tick));
  }
  return svg;
}

// One rule a line: the shared classes first, then those of the panels.
constexpr std::string_view timeline_style =
    ".heading{font-size:17px;font-weight:bold;fill:#f2f2f2}\n"
    ".note,.panel-title{font-size:12px;fill:#b8bcc6}\n"
    ".empty{font-size:18px;fill:#f2f2f2;text-anchor:middle}\n"
    ".axis-label,.tick-label,.bpm-label,.break-label{font-size:11px;fill:#b8bcc6}\n"
    ".end{text-anchor:end}.tick-label{text-anchor:middle}\n"
    ".axis,.omit-barline{stroke:#8a8f9c;stroke-width:1}\n"
    ".panel{fill:#262a33}.break{fill:#ffffff;fill-opacity:0.08}\n"
    ".density-bar{fill:#4a90d9}.kiai{fill:#e8a33d}\n"
    ".bpm{fill:none;stroke:#e8a33d;stroke-width:2}\n"
    ".velocity{fill:none;stroke:#6cb4ee;stroke-width:1.5;stroke-dasharray:4 2}\n";

std::string heading(const BeatmapRecord &record, std::string_view file_name) {
  return svg_text_element(plot_left, 32, "heading", map_heading(record)) +
         svg_text_element(plot_left, 54, "note", svg_text(file_name));
}

} // namespace

std::string render_timeline_svg(const BeatmapRecord &record, std::string_view file_name) {
  std::vector<TimingPoint> timing = sorted_timing_points(record);
  std::string svg =
      svg_document_start(canvas_width, canvas_height, timeline_style) + heading(record, file_name);
  TimeRange range;
  if (!find_time_range(record, timing, range))
    return svg +
           svg_text_element(canvas_width / 2, canvas_height / 2, "empty",
                            "Nothing to draw: no hit objects, timing points or breaks.") +
           "</svg>\n";
  // The counts and times here come from the range before it is widened to whole bins.
  svg += svg_text_element(plot_left, 74, "note",
                          count_text(hit_objects(record).size(), "hit object") + ", " +
                              count_text(timing.size(), "timing point") + ", " +
                              count_text(breaks(record).size(), "break") + ", from " +
                              clock_time(range.start) + " to " + clock_time(range.end));
  // Widened only after the summary, so every panel and the axis share the bin-aligned range.
  round_up_to_bins(range);
  // The panel backgrounds go first, so the break bands, bars, lines and effects are painted over
  // them.
  svg += rect("panel", plot_left, density_top, plot_width, density_bottom - density_top);
  svg += rect("panel", plot_left, timing_top, plot_width, timing_bottom - timing_top);
  svg += break_bands(record, range);
  svg += density_panel(record, range);
  svg += timing_panel(timing, range);
  svg += effects_strip(timing, range);
  svg += time_axis(range);
  svg += svg_text_element(plot_left, canvas_height - 16, "note",
                          "orange band: kiai; tick: first bar line omitted; light band: break");
  return svg + "</svg>\n";
}

} // namespace vesk::tool
