#include "hitobjects/hit_object_line.h"

#include <cmath>
#include <cstddef>

#include "hitobjects/coordinates.h"
#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_samples.h"
#include "number/digit_words.h"
#include "number/int_fields.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"
#include "record/counters.h"
#include "text/line_scanner.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "number/decimal_pair.h"
#include "text/block_masks.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// One coordinate followed by ','; returns the position of that comma, or nullptr.
const char *scan_coordinate(const HitObjectLine &line, const char *p, float &out) {
  if constexpr (takes_fast_paths) {
    const char *comma = read_short_coordinate(p, line.end, line.buffer_end, out);
    if (comma != nullptr && *comma == ',')
      return comma;
  }
  const char *after = scan_float_bounded(p, line.end, out, coordinate_bound);
  return after == p || after == line.end || *after != ',' ? nullptr : after;
}

// One integer field; returns the position after it and its white space, or nullptr. 1 to 7
// bare digits followed by ',' or the line's end are read from one word: the general reader
// would find the same value and stop at the same byte.
const char *scan_integer(const HitObjectLine &line, const char *p, std::uint32_t &out) {
  if constexpr (takes_fast_paths) {
    const std::uint64_t word = load_line_word8(p, line.end, line.buffer_end);
    const unsigned digits = leading_digit_count(word);
    const char *after = p + digits;
    if (digits - 1 < 7 && (after == line.end || *after == ',')) {
      out = static_cast<std::uint32_t>(combine_digits(word, digits));
      return after;
    }
  }
  std::int64_t value;
  const char *after = scan_int_prefix(p, line.end, value);
  out = static_cast<std::uint32_t>(value);
  return after == p ? nullptr : after;
}

// The four-field hit sample that starts at p and runs to the next ',' or the line end. The most
// common one, 'd:d:d:d:' up to the line's end, is told from one word before any search.
bool read_hit_sample_field(const HitObjectLine &line, const char *p, TextSpan &out) {
  if constexpr (takes_fast_paths) {
    if (line.end - p == 8 && is_sample_shape8(load_word8(p, line.buffer_end))) {
      out = {p, 8};
      return true;
    }
  }
  out = make_field_span(p, field_end(p, line.end, line.buffer_end));
  return is_valid_hit_sample(out, HitSampleMode::four_fields);
}

// The fast path of a time: 1 to 8 bare digits ended by the line end, ':' or ','. Returns the
// position after the digits, or nullptr (declined) when the time has another form.
[[maybe_unused, gnu::always_inline]] inline const char *
read_short_time(const HitObjectLine &line, const char *p, double &out) {
  std::uint64_t word = load_line_word8(p, line.end, line.buffer_end);
  unsigned digits = leading_digit_count(word);
  if (digits == 0)
    return nullptr;
  const char *after = p + digits;
  if (after != line.end && *after != ':' && *after != ',')
    return nullptr;
  out = static_cast<double>(combine_eight_digits(word, digits));
  return after;
}

// A time (the start time, or the end time of a spinner or a hold note) from p to its first byte
// after it: the short reader first where there is one, else the general one. nullptr when there
// is no number at p.
const char *read_time(const HitObjectLine &line, const char *p, double &out) {
  if constexpr (takes_fast_paths) {
    if (const char *after = read_short_time(line, p, out))
      return after;
  }
  const char *after = scan_time(p, line.end, out);
  return after == p ? nullptr : after;
}

// The five leading fields, one reader after the other; returns the byte after the hit-sound
// field (the line's end or a ','), or nullptr when the line is rejected.
const char *scan_leading_fields(const HitObjectLine &line, HitObject &object) {
  const char *line_end = line.end;
  const char *p = scan_coordinate(line, line.start, object.x);
  if (p == nullptr || (p = scan_coordinate(line, p + 1, object.y)) == nullptr)
    return nullptr;
  p = read_time(line, p + 1, object.start_time);
  if (p == nullptr || p == line_end || *p != ',')
    return nullptr;
  p = scan_integer(line, p + 1, object.type);
  if (p == nullptr || p == line_end || *p != ',')
    return nullptr;
  p = scan_integer(line, p + 1, object.hit_sound);
  if (p == nullptr || (p != line_end && *p != ','))
    return nullptr;
  return p;
}

#if VESK_HAS_AVX2

// The n bytes at p (inside the line, followed by a ','), which the masks show to be digits
// with at most one '.' (dots, from p), as a coordinate: the decimals read_short_coordinate
// takes, up to 8 bytes with digits on both sides of the '.', from one word into the same short
// decimal. False for any other (the plain reader then decides).
bool read_masked_coordinate(const char *p, unsigned n, std::uint32_t dots, const char *buffer_end,
                            float &out) {
  if (n - 1 >= 8)
    return false;
  const std::uint64_t word = load_word8(p, buffer_end);
  ShortDecimal decimal{p + n, 0, 0, false};
  if (dots == 0) {
    decimal.mantissa = combine_digits(word, n);
  } else {
    const unsigned integer_digits = _tzcnt_u32(dots);
    decimal.fraction_digits = n - integer_digits - 1;
    if (integer_digits == 0 || decimal.fraction_digits == 0)
      return false;
    decimal.mantissa =
        combine_digits(word, integer_digits) * integer_powers_of_ten[decimal.fraction_digits] +
        combine_digits(word >> (8 * (integer_digits + 1)), decimal.fraction_digits);
  }
  return short_decimal_to_float(decimal, out) && std::fabs(out) <= coordinate_bound;
}

// read_masked_coordinate's forms: 1 to 8 bytes, digits on both sides of a '.' (dots, at most
// one bit, from the field's first byte).
bool is_masked_coordinate_form(unsigned n, std::uint32_t dots) {
  return n - 1 < 8 && (dots & (1u | 1u << (n - 1))) == 0;
}

// x (the n_x bytes at p, ended by a ',') and y (the n_y bytes after that ',') as
// read_masked_coordinate reads each: both at once where decimal_pair_to_floats takes them (at
// most 5 digits before the point, which keeps them within the bound), else one after the other.
bool read_masked_coordinates(const char *p, unsigned n_x, std::uint32_t x_dots, unsigned n_y,
                             std::uint32_t y_dots, const char *buffer_end, HitObject &object) {
  const char *const y_start = p + n_x + 1;
  __m128 values;
  if (is_masked_coordinate_form(n_x, x_dots) && is_masked_coordinate_form(n_y, y_dots) &&
      decimal_pair_to_floats({p, n_x, x_dots}, {y_start, n_y, y_dots}, buffer_end, values)) {
    static_assert(offsetof(HitObject, y) == offsetof(HitObject, x) + sizeof(float));
    _mm_storel_pi(reinterpret_cast<__m64 *>(&object.x), values);
    return true;
  }
  return read_masked_coordinate(p, n_x, x_dots, buffer_end, object.x) &&
         read_masked_coordinate(y_start, n_y, y_dots, buffer_end, object.y);
}

// The value of the n digits at p (1 <= n <= 8, inside the line).
std::uint64_t masked_digits(const char *p, unsigned n, const char *buffer_end) {
  return combine_eight_digits(load_word8(p, buffer_end), n);
}

// The five leading fields of a line the fast path declined, from the masks of its first 32
// bytes where they show the common declined shapes (coordinates with a fraction, times of 1 to
// 8 digits, type and hit sound of 1 to 7): each field is then plain digits (the coordinates
// with at most one '.') between commas, and the plain readers would read the same values and
// stop at the same bytes. Returns the byte after the hit-sound field, or nullptr when the
// masks show another shape (the plain readers decide; this never rejects).
const char *read_masked_leading_fields(const HitObjectLine &line, HitObject &object) {
  const std::size_t length = line.length();
  const std::uint32_t in_line = ~line.past_line;
  const __m256i block = line.first_block;
  const std::uint32_t dots = match_mask(block, '.') & in_line;
  const std::uint32_t commas = match_mask(block, line.constants.comma_bytes) & in_line;
  // Bytes that are neither a digit nor a '.': from the line's end on, every byte (bit 32 too).
  std::uint64_t stops =
      ((non_digit_mask(block, line.constants.non_digit_bytes) | ~in_line) & ~dots) |
      0xFFFFFFFF00000000;
  unsigned at[5];
  for (unsigned &position : at) {
    position = static_cast<unsigned>(_tzcnt_u64(stops));
    stops = _blsr_u64(stops);
  }
  // Four commas, then the line's end or a fifth comma, all inside the block.
  if (at[4] > 32 || (at[4] != length && (at[4] == 32 || ((commas >> at[4]) & 1) == 0)))
    return nullptr;
  const std::uint32_t four = 1u << at[0] | 1u << at[1] | 1u << at[2] | 1u << at[3];
  if ((commas & four) != four)
    return nullptr;
  const unsigned time_digits = at[2] - at[1] - 1;
  const unsigned type_digits = at[3] - at[2] - 1;
  const unsigned sound_digits = at[4] - at[3] - 1;
  // No '.' from the time to the hit sound; the coordinates at most one each (an empty one, or one
  // of a '.' alone, the short decimal reader declines).
  const std::uint32_t x_dots = _bzhi_u32(dots, at[0]);
  const std::uint32_t y_dots = _bzhi_u32(dots >> (at[0] + 1), at[1] - at[0] - 1);
  if ((_bzhi_u32(dots, at[4]) >> at[1]) != 0 || time_digits - 1 >= 8 || type_digits - 1 >= 7 ||
      sound_digits - 1 >= 7 || _blsr_u32(x_dots) != 0 || _blsr_u32(y_dots) != 0)
    return nullptr;
  const char *start = line.start;
  if (!read_masked_coordinates(start, at[0], x_dots, at[1] - at[0] - 1, y_dots, line.buffer_end,
                               object))
    return nullptr;
  object.start_time =
      static_cast<double>(masked_digits(start + at[1] + 1, time_digits, line.buffer_end));
  object.type =
      static_cast<std::uint32_t>(masked_digits(start + at[2] + 1, type_digits, line.buffer_end));
  object.hit_sound =
      static_cast<std::uint32_t>(masked_digits(start + at[3] + 1, sound_digits, line.buffer_end));
  return start + at[4];
}

#endif

// The five leading fields, from the masks where they show them, else by the plain readers.
const char *read_leading_fields(const HitObjectLine &line, HitObject &object) {
#if VESK_HAS_AVX2
  if (const char *p = read_masked_leading_fields(line, object))
    return p;
#endif
  return scan_leading_fields(line, object);
}

} // namespace

bool parse_hit_object_line(const HitObjectLine &line, HitObjectSection &section,
                           bool hit_objects_full, HitObject &object) {
  object = HitObject{};
  object.slider_index = -1;
  const char *p = read_leading_fields(line, object);
  if (p == nullptr)
    return false;
  if (section.record.format_version <= 127) {
    object.x = truncate_toward_zero(object.x);
    object.y = truncate_toward_zero(object.y);
  }
  add_to_counter(section.record.slow_path_hit_object_count, 1);
  // A full hit_objects array rejects the line once it is counted, before a slider takes room.
  if (hit_objects_full)
    return false;
  return read_type_extras(line, p, section, object);
}

bool read_circle_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  if (pos == line.end) {
    object.hit_sample = {nullptr, 0};
    return true;
  }
  return read_hit_sample_field(line, pos + 1, object.hit_sample);
}

bool read_spinner_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  if (pos == line.end)
    return false;
  const char *p = read_time(line, pos + 1, object.end_time);
  if (p == nullptr)
    return false;
  if (p == line.end) {
    object.hit_sample = {nullptr, 0};
    return true;
  }
  return *p == ',' && read_hit_sample_field(line, p + 1, object.hit_sample);
}

bool read_hold_extras(const HitObjectLine &line, const char *pos, HitObject &object) {
  object.hit_sample = {nullptr, 0};
  if (pos == line.end || (line.end - pos == 1 && *pos == ',')) {
    object.end_time = object.start_time;
    return true;
  }
  if (*pos != ',')
    return false;
  const char *p = read_time(line, pos + 1, object.end_time);
  if (p == nullptr)
    return false;
  if (p == line.end || *p == ',')
    return true;
  return *p == ':' && read_hit_sample_field(line, p + 1, object.hit_sample);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
