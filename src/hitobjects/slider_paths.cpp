#include "hitobjects/slider_paths.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "hitobjects/coordinates.h"
#if VESK_HAS_AVX2
#include "hitobjects/decimal_items.h"
#include "number/vector_constants.h"
#endif
#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_samples.h"
#include "hitobjects/line_masks.h"
#include "hitobjects/point_reader.h"
#include "number/digit_rule.h"
#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"
#include "record/host_arrays.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

constexpr double length_bound = 131072.0;
constexpr std::int64_t slides_limit = 9000;
constexpr std::uint64_t degree_limit = 2147483647;
// A window is moved only when it does not show where a field ends: it must show its first byte.
constexpr unsigned usual_field = 1;

// The run of points that shares one curve letter; start is an absolute slider_points index.
struct Segment {
  std::uint64_t start;
  std::uint32_t degree;
  std::uint8_t letter;
  bool has_degree;
};

// What one slider has written so far, what to give back if it is refused, and the line being
// read: its end, the end of the host's buffer, and the byte masks of the current window (the
// plain readers leave them alone). Built member by member by its constructor: as an aggregate
// it was zeroed whole first, for the sake of its padding.
struct SliderWork {
  SliderWork(BeatmapRecord &record, HitObjectCounts &counts, std::uint8_t letter,
             const char *line_end, const char *end, const HitObjectScanConstants &constants,
             const LineMasks &masks)
      : record(record), counts(counts), first_point(counts.slider_points),
        first_segment(counts.slider_segments), line_end(line_end), end(end), constants(constants),
        masks(masks), current{counts.slider_points, 0, letter, false}, opening_letter(letter),
        with_segments(record.format_version >= 128), curve_changed(false) {}

  BeatmapRecord &record;
  HitObjectCounts &counts;
  const std::uint64_t first_point;
  const std::uint64_t first_segment;
  const char *const line_end;
  const char *const end;
  const HitObjectScanConstants &constants; // made once per section
  LineMasks masks;
  Segment current;
  const std::uint8_t opening_letter;
  const bool with_segments; // format version 128 or more
  bool curve_changed;
};

bool append_point(SliderWork &work, PathPoint point) {
  return append_to_array(work.record.slider_points, work.counts.slider_points, point);
}

// Writes the record of a segment whose points run from its start to the absolute point index
// stop (exclusive); first_point is the slider's first point. The padding bytes are written as
// zero: a copy of a record from the stack writes them or not as the compiler chooses, and
// records compare byte for byte across engines and readers. The record goes out as two
// little-endian words and a 32-bit count, each byte written once (a zeroing memset first became
// a byte-wise string store).
void write_segment(PathSegment &segment, const Segment &current, std::uint64_t first_point,
                   std::uint64_t stop) {
  static_assert(sizeof(PathSegment) == 20 && offsetof(PathSegment, degree) == 4 &&
                offsetof(PathSegment, has_degree) == 8 &&
                offsetof(PathSegment, first_point) == 12 &&
                offsetof(PathSegment, point_count) == 16);
  // Letter, 3 zero bytes, degree; has_degree (0 or 1), 3 zero bytes, first point.
  const std::uint64_t letter_and_degree = current.letter | std::uint64_t{current.degree} << 32;
  const std::uint64_t flag_and_first =
      std::uint64_t{current.has_degree} |
      std::uint64_t{static_cast<std::uint32_t>(current.start - first_point)} << 32;
  const auto point_count = static_cast<std::uint32_t>(stop - current.start);
  char *const bytes = reinterpret_cast<char *>(&segment);
  std::memcpy(bytes, &letter_and_degree, sizeof letter_and_degree);
  std::memcpy(bytes + 8, &flag_and_first, sizeof flag_and_first);
  std::memcpy(bytes + 16, &point_count, sizeof point_count);
}

// Closes the current segment at the absolute point index stop (exclusive).
bool close_segment(SliderWork &work, std::uint64_t stop) {
  const ArraySlot &array = work.record.slider_segments;
  std::uint64_t &count = work.counts.slider_segments;
  if (count >= array.count)
    return false;
  write_segment(static_cast<PathSegment *>(array.data)[count++], work.current, work.first_point,
                stop);
  return true;
}

// The degree right after the opening 'B': digits only, 1 to 2^31 - 1, then white space.
const char *read_opening_degree(const char *p, const char *line_end, std::uint32_t &degree) {
  DigitRun run = read_digit_run(p, line_end);
  if (run.overflowed || run.magnitude == 0 || run.magnitude > degree_limit)
    return nullptr;
  degree = static_cast<std::uint32_t>(run.magnitude);
  return skip_white_space(run.end, line_end);
}

// x ':' y through the general float reader; returns the position after y and its white space.
const char *scan_point(const char *p, const char *line_end, PathPoint &point) {
  const char *colon = scan_float_bounded(p, line_end, point.x, coordinate_bound);
  if (colon == p || colon == line_end || *colon != ':')
    return nullptr;
  const char *after = scan_float_bounded(colon + 1, line_end, point.y, coordinate_bound);
  return after == colon + 1 ? nullptr : after;
}

// The fast path of a point: two short coordinates x ':' y, followed by '|' or ','.
[[maybe_unused]] const char *read_short_point(const char *p, const char *line_end, const char *end,
                                              PathPoint &point) {
  const char *colon = read_short_coordinate(p, line_end, end, point.x);
  if (colon == nullptr || *colon != ':')
    return nullptr;
  const char *after = read_short_coordinate(colon + 1, line_end, end, point.y);
  return after != nullptr && (*after == '|' || *after == ',') ? after : nullptr;
}

// x ':' y from p (the byte after a '|'); returns the position after y and its white space.
// end is the end of the host's buffer.
const char *read_point(const char *p, const char *line_end, const char *end, bool truncate,
                       PathPoint &point) {
  const char *after = nullptr;
  if constexpr (takes_fast_paths)
    after = read_short_point(p, line_end, end, point);
  if (after == nullptr)
    after = scan_point(p, line_end, point);
  if (after != nullptr && truncate) {
    point.x = truncate_toward_zero(point.x);
    point.y = truncate_toward_zero(point.y);
  }
  return after;
}

// read_point where the point-run reader has taken the plain items and leaves it only the rare
// others: out of line, where inlined it would crowd the registers of the reader's usual path.
// The plain engine reads every point with read_point, inlined.
[[maybe_unused, gnu::noinline]] const char *read_declined_point(const char *p, const char *line_end,
                                                                const char *end, bool truncate,
                                                                PathPoint &point) {
  return read_point(p, line_end, end, truncate, point);
}

const char *read_item_point(const char *p, const char *line_end, const char *end, bool truncate,
                            PathPoint &point) {
  if constexpr (takes_fast_paths)
    return read_declined_point(p, line_end, end, truncate, point);
  else
    return read_point(p, line_end, end, truncate, point);
}

// A curve-change item from its '|': letter, optional degree after 'B', '|', a point that both
// segments share.
const char *read_curve_change(SliderWork &work, const char *bar, const char *line_end) {
  Segment next{0, 0, static_cast<std::uint8_t>(bar[1]), false};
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
  p = read_item_point(p + 1, line_end, work.end, false, point);
  next.start = work.counts.slider_points;
  if (p == nullptr || !append_point(work, point) || !close_segment(work, next.start + 1))
    return nullptr;
  work.current = next;
  work.curve_changed = true;
  return p;
}

// The items that the point-run reader takes from bar, written straight into the host's array;
// returns the first byte it left, or bar.
[[maybe_unused]] const char *read_point_run_into(SliderWork &work, const char *bar) {
  const ArraySlot &array = work.record.slider_points;
  std::uint64_t &count = work.counts.slider_points;
  PointRun run = read_point_run(work.masks, bar, work.line_end, work.end, !work.with_segments,
                                static_cast<PathPoint *>(array.data) + count, array.count - count);
  count += run.count;
  return run.next;
}

// The items of the path from the first byte after the letter (and degree); returns the position
// of the ',' that ends the path.
const char *read_path_items(SliderWork &work, const char *p) {
  const char *const line_end = work.line_end;
  const bool truncate = !work.with_segments;
  for (;;) {
    if (p == line_end || *p == ',')
      return p == line_end ? nullptr : p;
    if (*p != '|')
      return nullptr;
    if constexpr (takes_fast_paths) {
      const char *next = read_point_run_into(work, p);
      if (next != p) {
        p = next;
        continue;
      }
    }
    if (work.with_segments && p + 1 < line_end && is_curve_letter(p[1])) {
      p = read_curve_change(work, p, line_end);
    } else {
      PathPoint point;
      p = read_item_point(p + 1, line_end, work.end, truncate, point);
      if (p != nullptr && !append_point(work, point))
        return nullptr;
    }
    if (p == nullptr)
      return nullptr;
  }
}

// The fast path of the slides field: 1 to 7 bare digits directly followed by ',' or the line end.
[[maybe_unused]] const char *read_masked_slides(SliderWork &work, const char *p,
                                                std::int64_t &slides) {
  // Eight bytes from p are in the window: the digits and their stop.
  const unsigned at = window_offset(work.masks, p, work.line_end, work.end, 8);
  const unsigned digits = first_bit(work.masks.non_digits >> at);
  if (digits == 0 || digits > 7 ||
      !has_bit((work.masks.commas | work.masks.beyond_line) >> at, digits))
    return nullptr;
  slides = static_cast<std::int64_t>(combine_digits(load_word8(p, work.end), digits));
  return p + digits;
}

// Field 7; returns the position after it (the line end or a ','), or nullptr.
const char *read_slides(SliderWork &work, const char *p, std::int64_t &slides) {
  const char *after = nullptr;
  if constexpr (takes_fast_paths)
    after = read_masked_slides(work, p, slides);
  if (after == nullptr) {
    after = scan_int_prefix(p, work.line_end, slides);
    if (after == p || (after != work.line_end && *after != ','))
      return nullptr;
  }
  return slides > slides_limit ? nullptr : after;
}

// The length in the n bytes at offset at of the window, when they are a short decimal within
// the bound.
[[maybe_unused, gnu::always_inline]] inline bool
masked_length_value(const LineMasks &m, unsigned at, unsigned n, const char *end, double &length) {
#if VESK_HAS_AVX2
  // The lengths written (200, 143.625, 57.1520241458791) are bare digits or digits with one
  // '.' in up to 16 bytes.
  // n is below 64 (a field the window shows with its end): its mask needs no test of its width.
  const std::uint64_t others = (m.non_digits >> at) & ((std::uint64_t{1} << n) - 1);
  const char *const p = m.base + at;
  // Up to 16 digits, with one '.' among them or none, converted in one register: an exact
  // mantissa divided by an exact power of ten (by 1 without a point or a digit after it)
  // rounds as short_decimal_value does. Bare lengths and lengths with a point are about as
  // common, so both take the one path, without a branch on which.
  const __m128i block = load_block16(p, end);
  const auto dots = static_cast<std::uint64_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm256_castsi256_si128(vector_constants.dot_bytes))));
  const bool has_point = others != 0;
  const unsigned point = static_cast<unsigned>(_tzcnt_u64(others | std::uint64_t{1} << n));
  const unsigned digits = n - has_point;
  // At most one non-digit, and that a '.': others & (others - 1) keeps a second one.
  if (n - 1 < 16 && digits != 0 && (others & ((others - 1) | ~dots)) == 0) {
    const double value = static_cast<double>(combine_digits_around_point(block, digits, point)) /
                         double_powers_of_ten[digits - point];
    if (!(value <= length_bound))
      return false;
    length = value;
    return true;
  }
#endif
  // Every other short decimal (a sign, more digits) through its layout.
  DecimalLayout layout;
  if (n == 0 || !masked_decimal_layout(m, at, n, layout))
    return false;
  ShortDecimal decimal = short_decimal_of_layout(m.base + at, layout, end);
  if (decimal.end == nullptr)
    return false;
  double value = short_decimal_value(decimal);
  if (!(std::fabs(value) <= length_bound))
    return false;
  length = value;
  return true;
}

// The fast path of the length field: a short decimal directly followed by ',' or the line end.
[[maybe_unused]] const char *read_masked_length(SliderWork &work, const char *p, double &length) {
  unsigned at = window_offset(work.masks, p, work.line_end, work.end, usual_field);
  unsigned n = field_length(work.masks, at);
  if (n == line_window && move_window(work.masks, at, p, work.line_end, work.end))
    n = field_length(work.masks, at);
  if (n == line_window || !masked_length_value(work.masks, at, n, work.end, length))
    return nullptr;
  return p + n;
}

// Field 8; returns the position after it and its white space, or nullptr.
const char *read_length(SliderWork &work, const char *p, double &length) {
  if constexpr (takes_fast_paths) {
    if (const char *after = read_masked_length(work, p, length))
      return after;
  }
  const char *after = scan_double_bounded(p, work.line_end, length, length_bound);
  return after == p || (after != work.line_end && *after != ',') ? nullptr : after;
}

// The sample fields after the length: edge sounds, edge sets and hit sample, each running to
// the next ','. p is the line end or the ',' after the length. A field whose shape the masks
// already proved acceptable is marked so.
struct SliderSamples {
  TextSpan edge_sounds;
  TextSpan edge_sets;
  TextSpan hit_sample;
  bool edge_sets_proved;
  bool hit_sample_proved;
};

// The end of the field that starts at p, from the masks where they show it.
const char *sample_field_end(SliderWork &work, const char *p) {
  if constexpr (takes_fast_paths) {
    unsigned at = window_offset(work.masks, p, work.line_end, work.end, usual_field);
    unsigned n = field_length(work.masks, at);
    if (n == line_window && move_window(work.masks, at, p, work.line_end, work.end))
      n = field_length(work.masks, at);
    if (n != line_window)
      return p + n;
  }
  return field_end(p, work.line_end, work.end);
}

// The n bytes at offset at of the window, when they lie in it: is the shape one that the
// validators accept? Edge sets of digit ':' digit items joined by '|'; a hit sample that starts
// with digit ':' digit and ends there or goes on with ':'.
[[maybe_unused]] bool is_masked_edge_sets(const LineMasks &m, unsigned at, unsigned n) {
  // Bytes 1, 3, 5, ... are the non-digits; of them 1, 5, 9, ... are ':' and 3, 7, ... are '|'.
  const std::uint64_t field = low_bits(n);
  return n % 4 == 3 && field_bits(m.non_digits, at, n) == (0xAAAAAAAAAAAAAAAA & field) &&
         field_bits(m.colons, at, n) == (0x2222222222222222 & field) &&
         field_bits(m.bars, at, n) == (0x8888888888888888 & field);
}

[[maybe_unused]] bool is_masked_hit_sample(const LineMasks &m, unsigned at, unsigned n) {
  return n >= 3 && field_bits(m.non_digits, at, 3) == 0x2 && has_bit(m.colons >> at, 1) &&
         (n == 3 || has_bit(m.colons >> at, 3));
}

// The byte classes of the sample fields that editors write for a slider with k slides (1 to 9),
// from the first byte of its edge sounds: k + 1 one-digit edge sounds joined by '|', ',', k + 1
// edge-set items digit ':' digit joined by '|', ',', and a hit sample that opens with digit ':'
// digit ':'. Digits at even offsets, a separator at each odd one. Bit i stands for byte i of the
// bytes the shape covers (field).
struct SampleShape {
  std::uint64_t commas;
  std::uint64_t colons;
  std::uint64_t bars;
  std::uint64_t field;
};

constexpr unsigned sample_shape_bytes(unsigned k) { return 6 * k + 10; }
constexpr unsigned max_shape_slides = 9; // the most whose shape fits 64 bytes

constexpr SampleShape make_sample_shape(unsigned k) {
  SampleShape shape{0, 0, 0, ~std::uint64_t{0} >> (64 - sample_shape_bytes(k))};
  unsigned i = 1;
  for (unsigned sound = 0; sound < k; ++sound, i += 2)
    shape.bars |= std::uint64_t{1} << i;
  shape.commas |= std::uint64_t{1} << i;
  for (unsigned item = 0; item <= k; ++item) {
    shape.colons |= std::uint64_t{1} << (i + 2);
    (item < k ? shape.bars : shape.commas) |= std::uint64_t{1} << (i + 4);
    i += 4;
  }
  shape.colons |= std::uint64_t{1} << (i + 2) | std::uint64_t{1} << (i + 4);
  return shape;
}

// Row k for k slides; row 0 is never used.
constexpr std::array<SampleShape, max_shape_slides + 1> sample_shapes = [] {
  std::array<SampleShape, max_shape_slides + 1> shapes{};
  for (unsigned k = 1; k <= max_shape_slides; ++k)
    shapes[k] = make_sample_shape(k);
  return shapes;
}();

// The classes of a sample text as a shape, to pin rows of the table on texts that have them.
constexpr bool has_shape_of(const SampleShape &shape, const char *text) {
  SampleShape classes{0, 0, 0, 0};
  for (unsigned i = 0; text[i] != 0; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    classes.commas |= text[i] == ',' ? bit : 0;
    classes.colons |= text[i] == ':' ? bit : 0;
    classes.bars |= text[i] == '|' ? bit : 0;
    classes.field |= bit;
  }
  return classes.commas == shape.commas && classes.colons == shape.colons &&
         classes.bars == shape.bars && classes.field == shape.field;
}

static_assert(has_shape_of(sample_shapes[1], "0|2,0:0|1:2,0:0:"));
static_assert(has_shape_of(sample_shapes[2], "0|2|0,0:0|1:2|0:0,1:2:"));
static_assert(has_shape_of(sample_shapes[max_shape_slides],
                           "0|0|0|0|0|0|0|0|0|0,0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0,0:0:"));

// Do the bytes from offset s of the window have the shape of the usual sample fields of a
// slider with k slides (1 to 9)? Then the validators accept them: the edge sets are items
// digit ':' digit whatever the slides, and the hit sample opens with four bytes that the mask
// proof of a hit sample accepts. The shape lies in the window: no byte past it decides.
[[maybe_unused]] bool has_sample_shape(const LineMasks &m, unsigned s, unsigned k) {
  if (s + sample_shape_bytes(k) > line_window)
    return false;
  const SampleShape &shape = sample_shapes[k];
  const std::uint64_t differ = ((m.non_digits >> s) ^ 0xAAAAAAAAAAAAAAAA) |
                               ((m.commas >> s) ^ shape.commas) | ((m.colons >> s) ^ shape.colons) |
                               ((m.bars >> s) ^ shape.bars);
  return (differ & shape.field) == 0;
}

SliderSamples split_sample_fields(SliderWork &work, const char *p) {
  SliderSamples samples{};
  TextSpan *fields[3] = {&samples.edge_sounds, &samples.edge_sets, &samples.hit_sample};
  for (TextSpan *field : fields) {
    if (p == work.line_end)
      break;
    const char *stop = sample_field_end(work, p + 1);
    *field = make_field_span(p + 1, stop);
    p = stop;
  }
  if constexpr (takes_fast_paths) {
    // The window holds the whole of a field that starts at or after its base and ends before
    // its 64th byte.
    const LineMasks &m = work.masks;
    auto in_window = [&m](TextSpan span) {
      return span.data >= m.base &&
             static_cast<std::size_t>(span.data - m.base) + span.length < line_window;
    };
    if (samples.edge_sets.length != 0 && in_window(samples.edge_sets))
      samples.edge_sets_proved =
          is_masked_edge_sets(m, static_cast<unsigned>(samples.edge_sets.data - m.base),
                              static_cast<unsigned>(samples.edge_sets.length));
    if (samples.hit_sample.length != 0 && in_window(samples.hit_sample))
      samples.hit_sample_proved =
          is_masked_hit_sample(m, static_cast<unsigned>(samples.hit_sample.data - m.base),
                               static_cast<unsigned>(samples.hit_sample.length));
  }
  return samples;
}

// The fields after the path: slides, length and the three sample fields.
struct SliderTail {
  std::int64_t slides;
  double length;
  SliderSamples samples;
};

// The tail's fields from the path's ',' at window offset at, for the masked tail readers.
// Where the line ends in the window, every field ends at the next ',' or at the line's end;
// where it ends past it (a long tail: a file name after the hit sample), only the usual sample
// fields are taken, whose hit sample alone may run past the window, to the next ',' or the
// line's end. line_end and end: the line's end and the host buffer's.
template <bool ends_in_window>
[[gnu::always_inline]] inline bool read_masked_tail_fields(const LineMasks &m, const char *comma,
                                                           unsigned at, const char *line_end,
                                                           const char *end, SliderTail &tail) {
  // From here bit 0 is the path's ','. Where the line ends in the window, its end is the last
  // bit of stops (no ',' lies beyond it): stops is never empty while a field is left to read,
  // and empty once the line's end is taken. Where it does not, stops holds the window's ','
  // bytes only.
  const std::uint64_t beyond = m.beyond_line >> at;
  std::uint64_t stops = ((m.commas >> at) | (beyond & (0 - beyond))) & ~std::uint64_t{1};
  auto next_stop = [&stops]() {
    const unsigned stop = static_cast<unsigned>(__builtin_ctzll(stops));
    stops &= stops - 1;
    return stop;
  };
  if (!ends_in_window && __builtin_popcountll(stops) < 2)
    return false; // the slides' or the length's end is past the window
  const unsigned slides_end = next_stop();
  const unsigned slides_digits = slides_end - 1;
  // 1 to 4 digits only between the ',' (bit 0, a non-digit) and the slides' end (more are
  // beyond the limit but for leading zeros: the general reader's).
  // (slides_end is a bit of the window: below 64, so the mask needs no test of its width.)
  if (slides_digits - 1 > 3 || ((m.non_digits >> at) & ((std::uint64_t{1} << slides_end) - 1)) != 1)
    return false;
  // The 4 bytes that end with the last digit lie in the line: the curve letter and the fields
  // before it stand before the ','.
  const std::int64_t slides =
      combine_last_four_digits(load_known_word4(comma + slides_end - 4), slides_digits);
  if (slides > slides_limit)
    return false;
  tail.slides = slides;
  if (ends_in_window && stops == 0) {
    tail.length = 0.0;
    tail.samples = {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, true, true};
    return true;
  }
  const unsigned length_end = next_stop();
  if (!masked_length_value(m, at + slides_end + 1, length_end - slides_end - 1, end, tail.length))
    return false;
  SliderSamples &samples = tail.samples;
  // The usual sample fields, told by their shape.
  const unsigned k = static_cast<unsigned>(slides);
  if (stops != 0 && k - 1 < max_shape_slides && has_sample_shape(m, at + length_end + 1, k)) {
    const char *const sounds = comma + length_end + 1;
    const unsigned hit = length_end + 1 + sample_shape_bytes(k) - 4;
    samples.edge_sounds = {sounds, 2 * k + 1};
    samples.edge_sets = {sounds + 2 * k + 2, 4 * k + 3};
    if (ends_in_window || (stops >> hit) != 0)
      samples.hit_sample = {comma + hit, static_cast<std::uint64_t>(__builtin_ctzll(stops >> hit))};
    else
      samples.hit_sample = make_field_span(comma + hit, field_end(comma + hit, line_end, end));
    samples.edge_sets_proved = true;
    samples.hit_sample_proved = true;
    return true;
  }
  if (!ends_in_window)
    return false; // a field may run past the window
  // Each sample field runs to the next stop; none is left once the line's end is reached.
  unsigned from = length_end;
  auto next_sample_field = [&]() -> TextSpan {
    if (stops == 0)
      return {nullptr, 0};
    const unsigned start = from + 1;
    from = next_stop();
    return make_field_span(comma + start, comma + from);
  };
  samples.edge_sounds = next_sample_field();
  samples.edge_sets = next_sample_field();
  samples.hit_sample = next_sample_field();
  // An empty field is acceptable: the validators would say so.
  samples.edge_sets_proved =
      samples.edge_sets.length == 0 ||
      is_masked_edge_sets(m, static_cast<unsigned>(samples.edge_sets.data - m.base),
                          static_cast<unsigned>(samples.edge_sets.length));
  samples.hit_sample_proved =
      samples.hit_sample.length == 0 ||
      is_masked_hit_sample(m, static_cast<unsigned>(samples.hit_sample.data - m.base),
                           static_cast<unsigned>(samples.hit_sample.length));
  return true;
}

// The fast path of the whole tail, from the ',' that ends the path to the line's end, when one
// window holds all of it: field bounds from its comma mask, slides of 1 to 4 bare digits, a
// short-decimal length, each sample field proved where the masks can. Declines (false) for any
// other form; the window may have moved.
[[maybe_unused]] bool read_masked_tail(SliderWork &work, const char *comma, SliderTail &tail) {
  LineMasks &m = work.masks;
  std::size_t offset = static_cast<std::size_t>(comma - m.base);
  if (offset >= line_window || (m.beyond_line >> offset) == 0) {
    m = classify_line_bytes(comma, work.line_end, work.end, work.constants);
    offset = 0;
    if (m.beyond_line == 0)
      return false;
  }
  return read_masked_tail_fields<true>(m, comma, static_cast<unsigned>(offset), work.line_end,
                                       work.end, tail);
}

// The tail from the ',' that ends the path, field by field.
bool read_plain_tail(SliderWork &work, const char *comma, SliderTail &tail) {
  const char *p = read_slides(work, comma + 1, tail.slides);
  tail.length = 0.0;
  if (p == nullptr ||
      (p != work.line_end && (p = read_length(work, p + 1, tail.length)) == nullptr))
    return false;
  tail.samples = split_sample_fields(work, p);
  return true;
}

// read_plain_tail where the masks have taken the usual tails and leave it only the rare others:
// out of line, where inlined its general number readers would crowd the registers of the
// reader's usual path. The plain engine reads every tail with read_plain_tail, inlined.
[[maybe_unused, gnu::noinline]] bool read_declined_tail(SliderWork &work, const char *comma,
                                                        SliderTail &tail) {
  return read_plain_tail(work, comma, tail);
}

bool read_tail(SliderWork &work, const char *comma, SliderTail &tail) {
  if constexpr (takes_fast_paths)
    return read_masked_tail(work, comma, tail) || read_declined_tail(work, comma, tail);
  else
    return read_plain_tail(work, comma, tail);
}

// Are the sample fields that the masks did not prove acceptable to the validators?
bool has_valid_samples(const SliderTail &tail) {
  const SliderSamples &samples = tail.samples;
  return (samples.hit_sample_proved ||
          is_valid_hit_sample(samples.hit_sample, HitSampleMode::two_fields)) &&
         (samples.edge_sets_proved ||
          is_valid_edge_sets(samples.edge_sets, static_cast<std::int32_t>(tail.slides)));
}

// Writes the slider's record, whose points and segments are those appended from first_point
// and first_segment on, and gives the draft its index and hit sample. Room for the slider was
// checked before the path was read: the record is written once, in place. The padding after
// curve_type is then written as zero, as a value-initialised record has it: hosts may compare
// records byte for byte.
void store_slider(BeatmapRecord &record, HitObjectCounts &counts, HitObject &draft,
                  std::uint64_t first_point, std::uint64_t first_segment, std::uint8_t letter,
                  const SliderTail &tail) {
  const std::int64_t slides = tail.slides;
  const double length = tail.length;
  SliderRecord &slider = static_cast<SliderRecord *>(record.sliders.data)[counts.sliders];
  slider = SliderRecord{static_cast<std::uint32_t>(first_point),
                        static_cast<std::uint32_t>(counts.slider_points - first_point),
                        static_cast<std::uint32_t>(first_segment),
                        static_cast<std::uint32_t>(counts.slider_segments - first_segment),
                        slides >= 2 ? static_cast<std::int32_t>(slides) : 1,
                        letter,
                        length > 0.0 ? length : 0.0,
                        tail.samples.edge_sounds,
                        tail.samples.edge_sets};
  // The letter and the padding after it as one little-endian word (as the word loads take
  // them): the letter in its low byte, zeros above.
  static_assert(offsetof(SliderRecord, pixel_length) - offsetof(SliderRecord, curve_type) == 4);
  const std::uint32_t letter_word = letter;
  std::memcpy(reinterpret_cast<char *>(&slider) + offsetof(SliderRecord, curve_type), &letter_word,
              sizeof letter_word);
  draft.slider_index = static_cast<std::int32_t>(counts.sliders++);
  draft.hit_sample = tail.samples.hit_sample;
}

// Checks the sample fields, closes the last segment where the path has segments, and stores
// the slider; its points are already appended.
bool finish_slider(SliderWork &work, HitObject &draft, const SliderTail &tail,
                   bool opening_degree) {
  if (!has_valid_samples(tail))
    return false;
  if (work.with_segments && (opening_degree || work.curve_changed) &&
      !close_segment(work, work.counts.slider_points))
    return false;
  store_slider(work.record, work.counts, draft, work.first_point, work.first_segment,
               work.opening_letter, tail);
  return true;
}

// The path's items from p (after its letter and degree, or after items already read) and the
// tail after them.
bool read_path_and_tail(SliderWork &work, HitObject &draft, const char *p, bool opening_degree) {
  if (p == work.line_end || (p = read_path_items(work, p)) == nullptr)
    return false;
  SliderTail tail;
  return read_tail(work, p, tail) && finish_slider(work, draft, tail, opening_degree);
}

bool read_slider_body(SliderWork &work, HitObject &draft, const char *p) {
  const char *const line_end = work.line_end;
  if (work.current.letter == 'B' && p < line_end && is_digit(*p)) {
    p = read_opening_degree(p, line_end, work.current.degree);
    if (p == nullptr)
      return false;
    work.current.has_degree = true;
  }
  return read_path_and_tail(work, draft, p, work.current.has_degree);
}

// The masks of the path's first window, built in place in the work (no zeroed copy first).
// In the generic engine, whose plain readers never look at them, they are all zero.
LineMasks first_masks(const char *p, const char *line_end, const char *end,
                      const HitObjectScanConstants &constants) {
  if constexpr (takes_fast_paths)
    return classify_line_bytes(p, line_end, end, constants);
  else
    return {};
}

#if VESK_HAS_AVX2

// The usual slider, from the masks alone: a path of plain items that groups take up to its ','
// (a window after another; no degree, no curve change, so no segments), and a tail that
// read_masked_tail takes, with valid sample fields. Declines (false, with every counter as it
// was; points may have been written in the array's room past its count) for any other form,
// refused ones included, and where the points array is nearly full: the general reader gives
// every verdict.
[[gnu::always_inline]] inline bool read_usual_slider(SliderWork &work, HitObject &draft,
                                                     const char *p) {
  const ArraySlot &array = work.record.slider_points;
  std::uint64_t &count = work.counts.slider_points;
  // A window that starts with room for window_items points never fills the array: its groups
  // need no cap.
  using point_run_detail::window_items;
  if (p == work.line_end || *p != '|' || array.count - count < window_items)
    return false;
  auto *const data = static_cast<PathPoint *>(array.data);
  PathPoint *out = data + count;
  unsigned at = 0;
  // Group after group, a window after another, until the path's ','.
  for (;;) {
    out += point_run_detail::read_plain_groups(
        work.masks, point_run_detail::plain_item_masks(work.masks, work.end), at, out);
    if (has_bit(work.masks.commas, at))
      break;
    // An item that is not plain at the window's start, or too little room: not the usual path.
    if (at == 0 || array.count - static_cast<std::uint64_t>(out - data) < window_items)
      return false;
    work.masks = classify_line_bytes(work.masks.base + at, work.line_end, work.end, work.constants);
    at = 0;
  }
  const char *const comma = work.masks.base + at;
  SliderTail tail;
  if (!read_masked_tail(work, comma, tail) || !has_valid_samples(tail))
    return false;
  // No segment: the path has neither a degree nor a curve change.
  const std::uint64_t first_point = count;
  count = static_cast<std::uint64_t>(out - data);
  store_slider(work.record, work.counts, draft, first_point, work.counts.slider_segments,
               static_cast<std::uint8_t>(p[-1]), tail);
  return true;
}

// The '|' bytes in [p, stop), stop at most the buffer's end.
std::uint64_t count_bars(const char *p, const char *stop, __m256i bar_bytes) {
  std::uint64_t bars = 0;
  for (; stop - p >= 32; p += 32)
    bars += static_cast<unsigned>(_mm_popcnt_u32(
        match_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), bar_bytes)));
  for (; p != stop; ++p)
    bars += *p == '|';
  return bars;
}

// The curve change whose '|' is at window offset at (a curve letter after it): the letter, the
// degree after a 'B' (1 to 8 digits, at least 1), and the offset of the '|' that opens its
// shared point, as read_curve_change reads them; false for any other form.
bool read_masked_curve_change(const LineMasks &m, unsigned at, const char *end, Segment &next,
                              unsigned &bar) {
  const char letter = m.base[at + 1];
  next = {0, 0, static_cast<std::uint8_t>(letter), false};
  unsigned q = at + 2;
  if (letter == 'B' && q < line_window && !has_bit(m.non_digits, q)) {
    const auto digits = static_cast<unsigned>(_tzcnt_u64(m.non_digits >> q));
    if (digits > 8)
      return false;
    next.degree = static_cast<std::uint32_t>(combine_digits(load_word8(m.base + q, end), digits));
    next.has_degree = true;
    if (next.degree == 0)
      return false;
    q += digits;
  }
  bar = q;
  return has_bit(m.bars, q);
}

// The rest of a path whose items the usual path left from the start of its last window (the
// first one that is not plain, or the path's first), from the '|' at offset at (the window's
// start, or after an opening degree that the open segment holds), when each of
// them up to the path's ',' is one that read_decimal_pair_item takes (the fractional paths that
// editors write), or, from format version 128, a curve change that read_masked_curve_change
// takes followed by such an item; and the tail is one that read_masked_tail takes with valid
// samples. An item that the window cuts moves the window to its '|' (one longer than a window
// declines). Writes the points in the array's room after the plain items the usual path took
// from earlier windows (prior), the segments of a path with curve changes in the segment
// array's room, and the slider, as the general reader would store them. Declines (false, every
// counter as it was) for any other form.
[[gnu::always_inline]] inline bool read_decimal_items_slider(SliderWork &work, HitObject &draft,
                                                             std::uint64_t prior, unsigned at) {
  const LineMasks &m = work.masks;
  // An opening degree opens the first segment, which is then written whether or not the path
  // changes its curve.
  const bool opening_degree = work.current.has_degree;
  const ArraySlot &array = work.record.slider_points;
  const ArraySlot &segment_array = work.record.slider_segments;
  const std::uint64_t count = work.counts.slider_points;
  PathPoint *const first = static_cast<PathPoint *>(array.data) + count;
  const std::uint64_t room = array.count - count;
  const bool truncate = !work.with_segments;
  std::uint64_t separators = m.colons | m.bars | m.commas | m.beyond_line;
  std::uint64_t taken = prior;
  std::uint64_t segments = work.counts.slider_segments;
  // The window moves to the '|' at at; false where it starts there already.
  auto move_to_item = [&]() {
    if (at == 0)
      return false;
    work.masks = classify_line_bytes(m.base + at, work.line_end, work.end, work.constants);
    separators = m.colons | m.bars | m.commas | m.beyond_line;
    at = 0;
    return true;
  };
  for (;;) {
    // A curve letter after the '|' (a byte of the line: none is read beyond it). The byte after
    // a '|' is most often a digit, which ends the question. (at, a '|''s offset, is below 64.)
    if (work.with_segments && ((m.non_digits >> at) & 2) != 0 &&
        has_bit(~m.colons & ~m.bars & ~m.beyond_line, at + 1) && is_curve_letter(m.base[at + 1])) {
      // A curve change closes the open segment at the point that follows it, which both share.
      Segment next;
      unsigned bar;
      if (!read_masked_curve_change(m, at, work.end, next, bar)) {
        if (move_to_item())
          continue; // perhaps cut by the window
        return false;
      }
      if (segments >= segment_array.count)
        return false;
      write_segment(static_cast<PathSegment *>(segment_array.data)[segments++], work.current, count,
                    count + taken + 1);
      next.start = count + taken;
      work.current = next;
      at = bar;
    }
    // The item's ':' and stop are the next two separators after its '|'.
    const std::uint64_t after_bar = (separators >> at) & ~std::uint64_t{1};
    const auto colon = static_cast<unsigned>(_tzcnt_u64(after_bar));
    const auto stop = static_cast<unsigned>(_tzcnt_u64(_blsr_u64(after_bar)));
    if (stop >= line_window - at) {
      if (move_to_item())
        continue;
      return false;
    }
    // Both lie in the window (at + colon < at + stop < 64): their bits need no bound.
    const std::uint64_t is_item = (m.colons >> (at + colon)) & ((m.bars | m.commas) >> (at + stop));
    if ((is_item & 1) == 0 || taken >= room ||
        !read_decimal_pair_item(m, at, colon, stop, work.end, truncate, first[taken]))
      return false;
    ++taken;
    at += stop;
    if (((m.commas >> at) & 1) != 0)
      break;
  }
  SliderTail tail;
  if (!read_masked_tail(work, m.base + at, tail) || !has_valid_samples(tail))
    return false;
  if (opening_degree || segments != work.counts.slider_segments) {
    // The last segment, open to the path's end.
    if (segments >= segment_array.count)
      return false;
    write_segment(static_cast<PathSegment *>(segment_array.data)[segments++], work.current, count,
                  count + taken);
  }
  work.counts.slider_points = count + taken;
  work.counts.slider_segments = segments;
  store_slider(work.record, work.counts, draft, count, work.first_segment, work.opening_letter,
               tail);
  return true;
}

// Every slider that neither the usual path nor the decimal items' path takes: out of line, so
// that the registers and stack of its general readers are not the usual path's. masks is the
// window the usual reader left. When that reader moved on from the path's first window, every
// item before that window's start was a plain one that it took, one point each, already in the
// points array's room: the path goes on from there, so that a long path is not read twice; else
// it starts again from the path's first window.
[[gnu::noinline, gnu::flatten]] bool read_general_slider(HitObjectSection &section,
                                                         HitObject &draft, const char *p,
                                                         const char *line_end, const char *end,
                                                         const LineMasks &masks) {
  const HitObjectScanConstants constants = make_hit_object_scan_constants();
  SliderWork work(section.record, section.counts, static_cast<std::uint8_t>(*p), line_end, end,
                  constants, masks);
  bool read;
  if (masks.base != p + 1) {
    // As the general reader would stand after those items: their points appended, no degree
    // (the usual path opens with a '|'), no curve change, the first segment still open.
    section.counts.slider_points += count_bars(p + 1, masks.base, constants.bar_bytes);
    read = read_path_and_tail(work, draft, masks.base, false);
  } else {
    read = read_slider_body(work, draft, p + 1);
  }
  if (read)
    return true;
  section.counts.slider_points = work.first_point;
  section.counts.slider_segments = work.first_segment;
  return false;
}

// Does the window open with a '|'? Before format version 128, where a curve letter is no curve
// change, with every separator in turn (a ':' after each '|', a '|' or the ',' after each ':')
// up to the path's ',' or the window's end: other paths go to the general reader before any
// item is converted.
bool has_decimal_items_shape(const LineMasks &m, bool with_segments) {
  const std::uint64_t commas = m.commas;
  if ((m.bars & 1) == 0)
    return false;
  if (with_segments)
    return true; // the reader takes curve changes as they come
  // The separators after the opening '|', up to the first ',' (all of the window's where it
  // shows none; bit j of the pext: the j-th).
  const std::uint64_t separators =
      _bzhi_u64(m.colons | m.bars | commas, static_cast<unsigned>(_tzcnt_u64(commas)) + 1) &
      ~std::uint64_t{1};
  const std::uint64_t stops = _pext_u64(m.bars | commas, separators);
  return stops ==
         (0xAAAAAAAAAAAAAAAA & low_bits(static_cast<std::size_t>(_mm_popcnt_u64(separators))));
}

// Where the decimal items' path may take the path on from the window the usual reader left:
// the offset of the '|' that opens the items, 0 where the window opens with it, or, from format
// version 128, the one right after an opening degree of a 'B' path (1 to 8 digits, at least 1,
// as read_opening_degree takes them; written to the open segment); line_window where the
// general reader must.
unsigned decimal_items_start(const LineMasks &m, const char *letter, const char *end,
                             bool with_segments, Segment &current) {
  if (has_decimal_items_shape(m, with_segments))
    return 0;
  if (!with_segments || *letter != 'B' || m.base != letter + 1)
    return line_window;
  // The digits lie in the line: non_digits holds every byte beyond it.
  const auto digits = static_cast<unsigned>(_tzcnt_u64(m.non_digits));
  if (digits - 1 >= 8 || !has_bit(m.bars, digits))
    return line_window;
  const auto degree = static_cast<std::uint32_t>(combine_digits(load_word8(m.base, end), digits));
  if (degree == 0)
    return line_window;
  current.degree = degree;
  current.has_degree = true;
  return digits;
}

// A slider whose items the usual path took, every one, up to the path's ',' at the start of the
// window it left (it moved the window there for the tail), where the line runs on past that
// window: a long tail, a file name after the usual sample fields. The points lie in the
// array's room (one per '|' before the ','; no segment: the usual path takes neither degrees nor
// curve changes); the tail is taken with the hit sample's end searched for. Declines (false,
// every counter as it was) for any other tail.
bool read_long_tail_slider(SliderWork &work, HitObject &draft, const char *p) {
  const char *const comma = work.masks.base;
  SliderTail tail;
  if (!read_masked_tail_fields<false>(work.masks, comma, 0, work.line_end, work.end, tail) ||
      !has_valid_samples(tail))
    return false;
  const std::uint64_t first_point = work.counts.slider_points;
  work.counts.slider_points += count_bars(p + 1, comma, work.constants.bar_bytes);
  store_slider(work.record, work.counts, draft, first_point, work.counts.slider_segments,
               work.opening_letter, tail);
  return true;
}

// Every other slider, as read_other_slider takes it: a long tail after the usual path's items,
// the decimal items' path, then the general reader (a tail call, with its own frame).
[[gnu::noinline, gnu::flatten]] bool read_other_slider(HitObjectSection &section, HitObject &draft,
                                                       const char *p, const char *line_end,
                                                       const char *end, const LineMasks &masks) {
  const HitObjectScanConstants constants = make_hit_object_scan_constants();
  SliderWork work(section.record, section.counts, static_cast<std::uint8_t>(*p), line_end, end,
                  constants, masks);
  const unsigned start = decimal_items_start(masks, p, end, work.with_segments, work.current);
  if (start != line_window) {
    const std::uint64_t prior =
        masks.base != p + 1 ? count_bars(p + 1, masks.base, constants.bar_bytes) : 0;
    if (read_decimal_items_slider(work, draft, prior, start))
      return true;
  } else if (masks.beyond_line == 0 && *masks.base == ',' &&
             read_long_tail_slider(work, draft, p)) {
    // (A window without the line's end starts 64 bytes or more before it: its first byte is in
    // the line. One that starts with a ',' is not the decimal items' path's.)
    return true;
  }
  return read_general_slider(section, draft, p, line_end, end, masks);
}

#endif

} // namespace

// Everything the reader calls in this file is inlined into it (flatten): left to its own
// judgement, the compiler keeps the short-decimal conversion out of line and passes its parts
// through memory.
[[gnu::flatten]] bool read_slider_extras(HitObjectSection &section, HitObject &draft, const char *p,
                                         const char *line_end, const char *end,
                                         const HitObjectScanConstants &constants) {
  BeatmapRecord &record = section.record;
  HitObjectCounts &counts = section.counts;
  if (counts.sliders >= record.sliders.count)
    return false;
#if VESK_HAS_AVX2
  SliderWork work(record, counts, static_cast<std::uint8_t>(*p), line_end, end, constants,
                  first_masks(p + 1, line_end, end, constants));
  if (read_usual_slider(work, draft, p + 1))
    return true;
  const LineMasks masks = work.masks; // a copy: the work's own address is never taken
  return read_other_slider(section, draft, p, line_end, end, masks);
#else
  SliderWork work(record, counts, static_cast<std::uint8_t>(*p), line_end, end, constants,
                  first_masks(p + 1, line_end, end, constants));
  if (read_slider_body(work, draft, p + 1))
    return true;
  counts.slider_points = work.first_point;
  counts.slider_segments = work.first_segment;
  return false;
#endif
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
