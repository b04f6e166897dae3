#include "hitobjects/slider_paths.h"

#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_samples.h"
#include "hitobjects/point_reader.h"
#include "number/digit_rule.h"
#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "record/host_arrays.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

constexpr float coordinate_bound = 131072.0f;
constexpr double length_bound = 131072.0;
constexpr std::int64_t slides_limit = 9000;
constexpr std::uint64_t degree_limit = 2147483647;

bool is_curve_letter(char c) { return c == 'B' || c == 'C' || c == 'L' || c == 'P'; }

// The run of points that shares one curve letter; start is an absolute slider_points index.
struct Segment {
  std::uint8_t letter;
  std::uint32_t degree;
  bool has_degree;
  std::uint64_t start;
};

// What one slider has written so far, and what to give back if it is refused.
struct SliderWork {
  BeatmapRecord &record;
  HitObjectCounts &counts;
  const std::uint64_t first_point;
  const std::uint64_t first_segment;
  const std::uint8_t opening_letter;
  const bool with_segments; // format version 128 or more
  Segment current;
  bool curve_changed;
};

bool append_point(SliderWork &work, PathPoint point) {
  return append_to_array(work.record.slider_points, work.counts.slider_points, point);
}

// Closes the current segment at the absolute point index stop (exclusive).
bool close_segment(SliderWork &work, std::uint64_t stop) {
  PathSegment segment{};
  segment.curve_type = work.current.letter;
  segment.degree = work.current.degree;
  segment.has_degree = work.current.has_degree;
  segment.first_point = static_cast<std::uint32_t>(work.current.start - work.first_point);
  segment.point_count = static_cast<std::uint32_t>(stop - work.current.start);
  return append_to_array(work.record.slider_segments, work.counts.slider_segments, segment);
}

// The degree right after the opening 'B': digits only, 1 to 2^31 - 1, then white space.
const char *read_opening_degree(const char *p, const char *line_end, std::uint32_t &degree) {
  DigitRun run = read_digit_run(p, line_end);
  if (run.overflowed || run.magnitude == 0 || run.magnitude > degree_limit)
    return nullptr;
  degree = static_cast<std::uint32_t>(run.magnitude);
  return skip_white_space(run.end, line_end);
}

// x ':' y from p (the byte after a '|'); returns the position after y and its white space.
const char *read_point(const char *p, const char *line_end, bool truncate, PathPoint &point) {
  const char *colon = scan_float_bounded(p, line_end, point.x, coordinate_bound);
  if (colon == p || colon == line_end || *colon != ':')
    return nullptr;
  const char *after = scan_float_bounded(colon + 1, line_end, point.y, coordinate_bound);
  if (after == colon + 1)
    return nullptr;
  if (truncate) {
    point.x = static_cast<float>(static_cast<std::int32_t>(point.x));
    point.y = static_cast<float>(static_cast<std::int32_t>(point.y));
  }
  return after;
}

// A curve-change item from its '|': letter, optional degree after 'B', '|', a point that both
// segments share.
const char *read_curve_change(SliderWork &work, const char *bar, const char *line_end) {
  Segment next{static_cast<std::uint8_t>(bar[1]), 0, false, 0};
  const char *p = bar + 2;
  if (next.letter == 'B' && p < line_end && is_digit(*p)) {
    std::int64_t degree;
    const char *after = scan_int_prefix(p, line_end, degree);
    if (after == p || degree < 1)
      return nullptr;
    next.degree = static_cast<std::uint32_t>(degree);
    next.has_degree = true;
    p = after;
  }
  if (p == line_end || *p != '|')
    return nullptr;
  PathPoint point;
  p = read_point(p + 1, line_end, false, point);
  next.start = work.counts.slider_points;
  if (p == nullptr || !append_point(work, point) || !close_segment(work, next.start + 1))
    return nullptr;
  work.current = next;
  work.curve_changed = true;
  return p;
}

// The items of the path from the first byte after the letter (and degree); returns the position
// of the ',' that ends the path.
const char *read_path_items(SliderWork &work, const char *p, const char *line_end, const char *end,
                            const HitObjectScanConstants &constants) {
  const bool truncate = !work.with_segments;
  for (;;) {
    if (p == line_end || *p == ',')
      return p == line_end ? nullptr : p;
    if (*p != '|')
      return nullptr;
    if constexpr (takes_fast_paths) {
      VectorPoints read = read_points_vector(p, line_end, end, constants);
      if (read.count != 0) {
        for (unsigned i = 0; i < read.count; ++i)
          if (!append_point(work, read.points[i]))
            return nullptr;
        p = read.next;
        continue;
      }
    }
    if (work.with_segments && p + 1 < line_end && is_curve_letter(p[1])) {
      p = read_curve_change(work, p, line_end);
    } else {
      PathPoint point;
      p = read_point(p + 1, line_end, truncate, point);
      if (p != nullptr && !append_point(work, point))
        return nullptr;
    }
    if (p == nullptr)
      return nullptr;
  }
}

// The fast path of the slides field: 1 to 7 bare digits directly followed by ',' or the line end.
[[maybe_unused]] const char *read_short_slides(const char *p, const char *line_end, const char *end,
                                               std::int64_t &slides) {
  if (line_end - p >= 3 && is_digit(p[0])) {
    if (p[1] == ',') {
      slides = p[0] - '0';
      return p + 1;
    }
    if (is_digit(p[1]) && p[2] == ',') {
      slides = (p[0] - '0') * 10 + (p[1] - '0');
      return p + 2;
    }
  }
  std::uint64_t word = load_line_word8(p, line_end, end);
  unsigned digits = leading_digit_count(word);
  if (digits == 0 || digits == 8 || (p + digits != line_end && p[digits] != ','))
    return nullptr;
  slides = static_cast<std::int64_t>(combine_eight_digits(word, digits));
  return p + digits;
}

// Field 7; returns the position after it (the line end or a ','), or nullptr.
const char *read_slides(const char *p, const char *line_end, const char *end,
                        std::int64_t &slides) {
  const char *after = nullptr;
  if constexpr (takes_fast_paths)
    after = read_short_slides(p, line_end, end, slides);
  if (after == nullptr) {
    after = scan_int_prefix(p, line_end, slides);
    if (after == p || (after != line_end && *after != ','))
      return nullptr;
  }
  return slides > slides_limit ? nullptr : after;
}

// Field 8; returns the position after it and its white space, or nullptr.
const char *read_length(const char *p, const char *line_end, double &length) {
  const char *after = scan_double_bounded(p, line_end, length, length_bound);
  return after == p || (after != line_end && *after != ',') ? nullptr : after;
}

// The sample fields after the length: edge sounds, edge sets and hit sample, each running to
// the next ','. p is the line end or the ',' after the length.
struct SliderSamples {
  TextSpan edge_sounds{nullptr, 0};
  TextSpan edge_sets{nullptr, 0};
  TextSpan hit_sample{nullptr, 0};
};

SliderSamples split_sample_fields(const char *p, const char *line_end, const char *end) {
  SliderSamples samples;
  TextSpan *fields[3] = {&samples.edge_sounds, &samples.edge_sets, &samples.hit_sample};
  for (TextSpan *field : fields) {
    if (p == line_end)
      break;
    const char *stop = field_end(p + 1, line_end, end);
    *field = make_field_span(p + 1, stop);
    p = stop;
  }
  return samples;
}

bool read_slider_body(SliderWork &work, HitObject &draft, const char *p, const char *line_end,
                      const char *end, const HitObjectScanConstants &constants) {
  if (work.current.letter == 'B' && p < line_end && is_digit(*p)) {
    p = read_opening_degree(p, line_end, work.current.degree);
    if (p == nullptr)
      return false;
    work.current.has_degree = true;
  }
  const bool opening_degree = work.current.has_degree;
  if (p == line_end || (p = read_path_items(work, p, line_end, end, constants)) == nullptr)
    return false;
  std::int64_t slides;
  double length = 0.0;
  if ((p = read_slides(p + 1, line_end, end, slides)) == nullptr ||
      (p != line_end && (p = read_length(p + 1, line_end, length)) == nullptr))
    return false;
  SliderSamples samples = split_sample_fields(p, line_end, end);
  if (!is_valid_hit_sample(samples.hit_sample, HitSampleMode::two_fields) ||
      !is_valid_edge_sets(samples.edge_sets, static_cast<std::int32_t>(slides)))
    return false;
  if (work.with_segments && (opening_degree || work.curve_changed) &&
      !close_segment(work, work.counts.slider_points))
    return false;

  SliderRecord slider{};
  slider.first_point = static_cast<std::uint32_t>(work.first_point);
  slider.point_count = static_cast<std::uint32_t>(work.counts.slider_points - work.first_point);
  slider.first_segment = static_cast<std::uint32_t>(work.first_segment);
  slider.segment_count =
      static_cast<std::uint32_t>(work.counts.slider_segments - work.first_segment);
  slider.repeats = slides >= 2 ? static_cast<std::int32_t>(slides) : 1;
  slider.curve_type = work.opening_letter;
  slider.pixel_length = length > 0.0 ? length : 0.0;
  slider.edge_sounds = samples.edge_sounds;
  slider.edge_sets = samples.edge_sets;
  draft.slider_index = static_cast<std::int32_t>(work.counts.sliders);
  append_to_array(work.record.sliders, work.counts.sliders, slider);
  draft.hit_sample = samples.hit_sample;
  return true;
}

} // namespace

bool read_slider_extras(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                        const char *p, const char *line_end, const char *end,
                        const HitObjectScanConstants &constants) {
  if (p == line_end || !is_curve_letter(*p) || counts.sliders >= record.sliders.count)
    return false;
  SliderWork work{record,
                  counts,
                  counts.slider_points,
                  counts.slider_segments,
                  static_cast<std::uint8_t>(*p),
                  record.format_version >= 128,
                  {static_cast<std::uint8_t>(*p), 0, false, counts.slider_points},
                  false};
  if (read_slider_body(work, draft, p + 1, line_end, end, constants))
    return true;
  counts.slider_points = work.first_point;
  counts.slider_segments = work.first_segment;
  return false;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
