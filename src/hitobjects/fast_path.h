// The hit-object fast path: reads the five leading fields of a typical line, or declines. The
// AVX2 implementation reads them with one pattern-table lookup, the generic one with a byte loop;
// both take a line by one shape rule on its bytes, so that they count the same lines as read by
// the fast path (fast_path_hit_object_count) and store the same records. It is all inline, so
// that the section loop keeps the fields in registers up to the store.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hitobjects/field_bytes.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_samples.h"
#include "implementation_types.h"
#include "text/block_load.h"
#include "text/char_class.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include "hitobjects/pattern_table.h"
#include "text/block_masks.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// x and y (as floats, at most 999: exact), type and hit sound: the first 16 bytes of a record,
// in a vector register where there is one.
#if VESK_HAS_AVX2
using RecordHead = __m128i;
#else
struct RecordHead {
  float x, y;
  std::uint32_t type, hit_sound;
};
#endif
static_assert(offsetof(HitObject, x) == 0 && offsetof(HitObject, y) == 4 &&
              offsetof(HitObject, type) == 8 && offsetof(HitObject, hit_sound) == 12);

inline void write_record_head(HitObject &object, const RecordHead &head) {
#if VESK_HAS_AVX2
  _mm_storeu_si128(reinterpret_cast<__m128i *>(&object.x), head);
#else
  static_assert(sizeof(RecordHead) == 16);
  std::memcpy(&object.x, &head, sizeof head);
#endif
}

// The two padding bytes after combo_skip, as zero. Every path that stores a record writes them:
// records then agree byte for byte, padding included, whichever engine or reader stored them (a
// store of the fields alone leaves the padding as the host had it, or as a draft on the stack
// had it).
static_assert(offsetof(HitObject, slider_index) == 32 && offsetof(HitObject, new_combo) == 36 &&
              offsetof(HitObject, combo_skip) == 37 && offsetof(HitObject, hit_sample) == 40);
inline void clear_record_padding(HitObject &object) {
  constexpr std::size_t padding = offsetof(HitObject, combo_skip) + 1;
  std::memset(reinterpret_cast<unsigned char *>(&object) + padding, 0,
              offsetof(HitObject, hit_sample) - padding);
}

// new_combo (bit 0) and combo_skip (bits 8 to 10) in one word, as write_record_combo_word
// stores them.
constexpr std::uint32_t combo_word(bool new_combo, std::uint8_t combo_skip) {
  return static_cast<std::uint32_t>(new_combo) | static_cast<std::uint32_t>(combo_skip) << 8;
}

// new_combo and combo_skip from their word, and the padding after them: one 4-byte store where
// the byte order allows it.
inline void write_record_combo_word(HitObject &object, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(reinterpret_cast<unsigned char *>(&object) + offsetof(HitObject, new_combo), &word,
                sizeof word);
  } else {
    object.new_combo = (word & 1) != 0;
    object.combo_skip = static_cast<std::uint8_t>(word >> 8);
    clear_record_padding(object);
  }
}

inline void write_record_combo_bytes(HitObject &object, bool new_combo, std::uint8_t combo_skip) {
  write_record_combo_word(object, combo_word(new_combo, combo_skip));
}

// slider_index, new_combo and combo_skip, and the padding after them.
inline void write_record_combo(HitObject &object, std::int32_t slider_index, bool new_combo,
                               std::uint8_t combo_skip) {
  object.slider_index = slider_index;
  write_record_combo_bytes(object, new_combo, combo_skip);
}

// The five leading fields of a line that the fast path took.
struct FastFields {
  RecordHead head;
  std::uint32_t type;
  std::uint32_t time;          // without the time offset; at most 2^31 - 1
  std::uint32_t end_of_fields; // offset of the byte after the hit-sound field: the end or a ','
  // A circle whose line ends with the hit-sound field, or whose hit sample the masks prove
  // acceptable (see proves_hit_sample): the sample is settled and nothing is left to read.
  bool complete;
  TextSpan hit_sample; // {nullptr, 0} unless complete with a sample, which is never empty
};

namespace fast_path {

// The shape rule below is one piece of integer code in both implementations; only the way the
// masks and the field values are obtained differs (vector gathers or a byte loop).

#if VESK_HAS_AVX2
inline unsigned trailing_zeros(std::uint32_t x) { return _tzcnt_u32(x); }
inline std::uint32_t clear_lowest_bit(std::uint32_t x) { return _blsr_u32(x); }
inline std::uint64_t trailing_zeros64(std::uint64_t x) { return _tzcnt_u64(x); }
inline std::uint64_t clear_lowest_bit64(std::uint64_t x) { return _blsr_u64(x); }
// The low n bits of x (n below 32).
inline std::uint32_t keep_low_bits(std::uint32_t x, unsigned n) { return _bzhi_u32(x, n); }
#else
// As tzcnt: 32 (64) for 0.
inline unsigned trailing_zeros(std::uint32_t x) {
  return x == 0 ? 32u : static_cast<unsigned>(__builtin_ctz(x));
}
inline std::uint32_t clear_lowest_bit(std::uint32_t x) { return x & (x - 1); }
inline std::uint64_t trailing_zeros64(std::uint64_t x) {
  return x == 0 ? 64u : static_cast<std::uint64_t>(__builtin_ctzll(x));
}
inline std::uint64_t clear_lowest_bit64(std::uint64_t x) { return x & (x - 1); }
inline std::uint32_t keep_low_bits(std::uint32_t x, unsigned n) { return x & ((1u << n) - 1); }
#endif

struct Shape {
  unsigned index;         // pattern index
  unsigned end_of_fields; // p4: the byte after the hit-sound field
  unsigned type_last;     // the type's last digit
};

// Two small tables read the shape from the non-digit mask N, a few bits at a time. The first,
// at N's low 8 bits, takes x and y (1 to 3 digits, each followed by a non-digit); the time's
// length is the run of digits after them (1 to 10); the second, at the 7 bits after the time's
// separator, takes type (1 to 3 digits) and hit sound (1 or 2). A row holds the field's share
// of the pattern index above bit 8 and, below, the offset (from the row's first bit) of the
// byte after its last field plus one; when the bits have no such shape, 0 in the second table
// and 31 in the first: the time then read from bit 31 has 0 or 32 digits, so the line declines
// at the time's test with no test of its own.
namespace shape_tables {

// Position of the k-th (from 0) set bit of bits, or width when there is none.
constexpr unsigned nth_set_bit(unsigned bits, unsigned k, unsigned width) {
  for (unsigned i = 0; i < width; ++i)
    if (((bits >> i) & 1) != 0 && k-- == 0)
      return i;
  return width;
}

// Two runs of digits, of 1 to max_first and 1 to max_second, each ended by a non-digit, at the
// low bits of a width-bit mask; the row holds (first - 1) * first_weight + (second - 1) *
// second_weight and the second separator's position plus one, or no_shape.
template <unsigned width>
constexpr std::array<std::uint32_t, 1u << width>
make_two_runs(unsigned max_first, unsigned max_second, unsigned first_weight,
              unsigned second_weight, std::uint32_t no_shape) {
  std::array<std::uint32_t, 1u << width> rows{};
  for (unsigned bits = 0; bits < (1u << width); ++bits) {
    unsigned s0 = nth_set_bit(bits, 0, width), s1 = nth_set_bit(bits, 1, width);
    unsigned first = s0, second = s1 - s0 - 1;
    rows[bits] = no_shape;
    if (s1 >= width || first < 1 || first > max_first || second < 1 || second > max_second)
      continue;
    rows[bits] = ((first - 1) * first_weight + (second - 1) * second_weight) << 8 | (s1 + 1);
  }
  return rows;
}

// x and y: 180 and 60 in the pattern index (hit_object_pattern_index).
inline constexpr std::uint32_t no_coordinates = 31;
inline constexpr std::array<std::uint32_t, 256> coordinates =
    make_two_runs<8>(3, 3, 180, 60, no_coordinates);
// type and hit sound: 2 and 1.
inline constexpr std::array<std::uint32_t, 128> type_and_sound = make_two_runs<7>(3, 2, 2, 1, 0);

static_assert(coordinates[0b10001000] == ((2 * 180 + 2 * 60) << 8 | 8)); // '256,192,'
static_assert(coordinates[0b00001010] == 4);                             // '1,2,'
static_assert(coordinates[0b00010001] == no_coordinates);                // opens with a separator
static_assert(type_and_sound[0b0010100] == ((1 * 2) << 8 | 5));          // '12,0' then the end
static_assert(type_and_sound[0b1001000] == ((2 * 2 + 1) << 8 | 7));      // '123,45' then the end

} // namespace shape_tables

// The line's shape from the masks of its first 32 bytes (non_digits: every byte at or beyond
// the line's end counts as one; separators: the commas, and every byte from the line's end on):
// false unless x, y, time, type and hit sound are short digit runs separated by commas,
// followed by the line end or a ','. The positions of the first five non-digits give the
// lengths.
inline bool classify_line(std::uint32_t non_digits, std::uint32_t separators, Shape &shape) {
  const unsigned xy = shape_tables::coordinates[non_digits & 0xFF];
  const unsigned time_start = xy & 0xFF;
  const unsigned time_length = trailing_zeros(non_digits >> time_start);
  if (time_length - 1 > 9)
    return false;
  const unsigned type_start = time_start + time_length + 1;
  const unsigned ts = shape_tables::type_and_sound[(non_digits >> type_start) & 0x7F];
  if (ts == 0)
    return false;
  const unsigned p4 = type_start + (ts & 0xFF) - 1;
  // The four separators must be commas and the fifth a comma or the line's end: up to p4 every
  // non-digit is a separator (p4 is at most 25).
  if (keep_low_bits(non_digits ^ separators, p4 + 1) != 0)
    return false;
  // The row's share of the index is (type digits - 1) * 2 + (hit-sound digits - 1).
  shape = {(xy >> 8) + 6 * (time_length - 1) + (ts >> 8), p4, type_start + (ts >> 9)};
  return true;
}

// The values of the five leading fields.
struct LeadingFields {
  RecordHead head;
  std::uint32_t type;
  std::uint64_t time;
};

// True when the text at offset s of the line opens with four runs of 1 to 9 digits, each ended
// by ':', inside the first 32 bytes: the plain sample reader takes such a field at its fourth
// colon whatever follows, and no run of 9 digits leaves the 32-bit range. non_digits counts
// every byte from the line's end on; colons holds only bytes of the line. Bits 32 and up read
// as non-digits that are not colons, so a run cut by the block's end is never taken.
inline bool proves_hit_sample(std::uint32_t non_digits, std::uint32_t colons, unsigned s) {
  std::uint64_t rest = (non_digits | 0xFFFFFFFF00000000) >> s;
  std::uint64_t separators = rest;
  std::uint32_t q1 = static_cast<std::uint32_t>(trailing_zeros64(separators));
  separators = clear_lowest_bit64(separators);
  std::uint32_t q2 = static_cast<std::uint32_t>(trailing_zeros64(separators));
  separators = clear_lowest_bit64(separators);
  std::uint32_t q3 = static_cast<std::uint32_t>(trailing_zeros64(separators));
  separators = clear_lowest_bit64(separators);
  std::uint32_t q4 = static_cast<std::uint32_t>(trailing_zeros64(separators));
  // Byte lanes q1, q2 - q1, q3 - q2, q4 - q3 (each at most 35, so no lane borrows): the run
  // lengths plus one for all but the first. Below the minimum (1, 2, 2, 2) subtracting it sets
  // the lane's top bit (the carries of passing lanes are counted in the constant); above the
  // maximum (9, 10, 10, 10) adding 0x80 - (maximum + 1) does.
  std::uint32_t d = q1 | q2 << 8 | q3 << 16 | q4 << 24;
  std::uint32_t lanes = d - (d << 8);
  std::uint32_t out_of_bounds = ((lanes + 0xFDFDFDFF) | (lanes + 0x75757576)) & 0x80808080;
  // The four separators must be colons: the masks agree up to the fourth.
  std::uint64_t not_colons = (rest ^ (colons >> s)) & low_bits(q4 + 1);
  return (out_of_bounds | not_colons) == 0;
}

// The fields as the fast path hands them on; declines a time above 2^31 - 1. A circle's hit
// sample is settled here when the masks prove it (colon_mask gives the line's colons, and is
// only asked for then); the sample runs to the next ',' or the line's end. is_short_sample(s)
// tells whether the text from offset s, in the line and in its first 32 bytes, opens with
// 'd:d:d:d:', the most common sample (a case of what proves_hit_sample takes).
template <class ColonMask, class ShortSample>
inline bool finish_fast_fields(const HitObjectLine &line, const Shape &shape,
                               const LeadingFields &fields, std::uint32_t non_digits,
                               std::uint32_t commas, ColonMask &&colon_mask,
                               ShortSample &&is_short_sample, FastFields &out) {
  if (fields.time > 2147483647)
    return false;
  const unsigned p4 = shape.end_of_fields;
  const std::size_t length = line.length();
  out = {fields.head, fields.type, static_cast<std::uint32_t>(fields.time),
         p4,          false,       {nullptr, 0}};
  // The circle bit is the parity of the type's last digit, whose byte has the same parity ('0'
  // is 0x30): read from the text rather than from the gathered value, so that the branch on it
  // resolves early (the gather is the line's longest chain, and which kind comes next is random).
  if ((line.start[shape.type_last] & 1) != 0) {
    if (p4 == length) {
      out.complete = true;
    } else if (is_short_sample(p4 + 1) || proves_hit_sample(non_digits, colon_mask(), p4 + 1)) {
      // The short test takes most samples (to the line's end, or a file name after them), the
      // general proof the others. A separate test for the sample that ends the line would add
      // a branch that lines take at random.
      const char *sample = line.start + p4 + 1;
      const std::uint32_t later_commas = commas >> (p4 + 1);
      const char *sample_end = later_commas != 0 ? sample + trailing_zeros(later_commas)
                               : length <= 32
                                   ? line.end
                                   : field_end(line.start + 32, line.end, line.buffer_end);
      out.hit_sample = {sample, static_cast<std::size_t>(sample_end - sample)};
      out.complete = true;
    }
  }
  return true;
}

#if VESK_HAS_AVX2

// From the masks: whether the text from offset s opens with four digits, each before a colon of
// the line (digits beyond the block's end read as zero bits, but the colon after the last of
// them would have to lie there too). colon_mask gives the line's colons.
template <class ColonMask>
inline bool opens_with_short_sample(std::uint32_t non_digits, ColonMask &&colon_mask, unsigned s) {
  return keep_low_bits(non_digits >> s, 8) == 0xAA && keep_low_bits(colon_mask() >> s, 8) == 0xAA;
}

// Byte weights of the first multiply-add (pairs of image bytes into 16-bit values): 0, 100,
// 10, 1 for the three 3-digit slots, 0, 0, 10, 1 for the 2-digit slots (hit sound, its split
// units digit, the time's first two digits), 10, 1 for the time's last eight digits.
alignas(32) inline constexpr std::int8_t image_byte_weights[32] = {
    0, 100, 10, 1, 0, 100, 10, 1, 0,  100, 10, 1, 0,  0, 10, 1,
    0, 0,   10, 1, 0, 0,   10, 1, 10, 1,   10, 1, 10, 1, 10, 1};

// Word weights of the second multiply-add (pairs of words into L0 to L7): plain sums, then
// 100, 1 to join the time's digit pairs into two 4-digit groups.
alignas(32) inline constexpr std::int16_t image_word_weights[16] = {1, 1, 1, 1, 1,   1, 1,   1,
                                                                    1, 1, 1, 1, 100, 1, 100, 1};

// The five fields through the shape's pattern-table entry: the window's digits are routed into
// the digit image and joined by two multiply-adds.
inline LeadingFields gather_fields(__m256i window, const Shape &shape,
                                   const HitObjectScanConstants &constants) {
  const HitObjectPattern &pattern = hit_object_pattern_table[shape.index];
  __m256i digits = _mm256_sub_epi8(window, constants.zero_bytes);
  __m256i routed = _mm256_permutevar8x32_epi32(
      digits, _mm256_load_si256(reinterpret_cast<const __m256i *>(pattern.dwords)));
  __m256i image = _mm256_shuffle_epi8(
      routed, _mm256_load_si256(reinterpret_cast<const __m256i *>(pattern.bytes)));
  __m256i pairs = _mm256_maddubs_epi16(
      image, _mm256_load_si256(reinterpret_cast<const __m256i *>(image_byte_weights)));
  __m256i groups = _mm256_madd_epi16(
      pairs, _mm256_load_si256(reinterpret_cast<const __m256i *>(image_word_weights)));
  // L0 to L3: x, y, type, hit sound; L4: the hit sound's split units digit (or 0); L5 to L7:
  // the time's top two digits and two groups of four.
  const __m128i low = _mm256_castsi256_si128(groups);
  const __m128i high = _mm256_extracti128_si256(groups, 1);
  // The record's first 16 bytes: L4 added to the hit sound, x and y converted where they lie.
  const __m128i integers = _mm_add_epi32(low, _mm_slli_si128(high, 12));
  const __m128i head =
      _mm_castps_si128(_mm_blend_ps(_mm_cvtepi32_ps(integers), _mm_castsi128_ps(integers), 0b1100));
  // Eight digits or fewer leave L5 at 0.
  const std::uint64_t time =
      static_cast<std::uint32_t>(_mm_extract_epi32(high, 1)) * std::uint64_t{100000000} +
      static_cast<std::uint32_t>(_mm_extract_epi32(high, 2)) * 10000u +
      static_cast<std::uint32_t>(_mm_extract_epi32(high, 3));
  return {head, static_cast<std::uint32_t>(_mm_extract_epi32(low, 2)), time};
}

#else

// Bit i set when byte i of the line is not '0' to '9' (every bit from the line's end on), and
// when it is ','.
struct FieldMasks32 {
  std::uint32_t non_digits;
  std::uint32_t commas;
};

inline FieldMasks32 scan_field_masks32(const char *line, std::size_t length) {
  unsigned n = length < 32 ? static_cast<unsigned>(length) : 32u;
  FieldMasks32 masks{~static_cast<std::uint32_t>(low_bits(n)), 0};
  for (unsigned i = 0; i < n; ++i) {
    masks.non_digits |= static_cast<std::uint32_t>(!is_digit(line[i])) << i;
    masks.commas |= static_cast<std::uint32_t>(line[i] == ',') << i;
  }
  return masks;
}

// Bit i set when byte i of the line is ':' (bytes 0 to 31).
inline std::uint32_t scan_colon_mask32(const char *line, std::size_t length) {
  unsigned n = length < 32 ? static_cast<unsigned>(length) : 32u;
  std::uint32_t colons = 0;
  for (unsigned i = 0; i < n; ++i)
    colons |= static_cast<std::uint32_t>(line[i] == ':') << i;
  return colons;
}

// The digits of [p, stop), at most ten of them.
inline std::uint64_t digit_value(const char *p, const char *stop) {
  std::uint64_t value = 0;
  for (; p < stop; ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  return value;
}

// The five fields between the first five non-digits, which the shape has found to be commas
// (the fifth may be the line's end).
inline LeadingFields read_fields(const char *line, std::uint32_t non_digits) {
  const char *field = line;
  std::uint64_t values[5];
  for (std::uint64_t &value : values) {
    const char *stop = line + trailing_zeros(non_digits);
    non_digits = clear_lowest_bit(non_digits);
    value = digit_value(field, stop);
    field = stop + 1;
  }
  const auto type = static_cast<std::uint32_t>(values[3]);
  return {{static_cast<float>(values[0]), static_cast<float>(values[1]), type,
           static_cast<std::uint32_t>(values[4])},
          type,
          values[2]};
}

#endif

} // namespace fast_path

// Declines (returns false) unless the line's first 32 bytes start with x, y and type of 1 to 3
// digits, a time of 1 to 10 digits (at most 2^31 - 1) and a hit sound of 1 or 2 digits, each
// ended by a ',' (the hit sound also by the line end).
inline bool try_fast_hit_object(const HitObjectLine &line, FastFields &out) {
  using namespace fast_path;
#if VESK_HAS_AVX2
  const __m256i window = line.first_block;
  // Beyond the line every byte counts as a non-digit and never as a comma.
  const std::uint32_t past_line = line.past_line;
  const std::uint32_t non_digits =
      non_digit_mask(window, line.constants.non_digit_bytes) | past_line;
  // The shape opens with a digit: an empty line or any other first byte declines here.
  if ((non_digits & 1) != 0)
    return false;
  const std::uint32_t commas = match_mask(window, line.constants.comma_bytes) & ~past_line;
  Shape shape;
  if (!classify_line(non_digits, commas | past_line, shape))
    return false;
  auto colons = [&] { return match_mask(window, line.constants.colon_bytes) & ~past_line; };
  auto is_short_sample = [&](unsigned s) { return opens_with_short_sample(non_digits, colons, s); };
  return finish_fast_fields(line, shape, gather_fields(window, shape, line.constants), non_digits,
                            commas, colons, is_short_sample, out);
#else
  // The shape opens with a digit: any other first byte (junk lines) declines before the masks
  // are built.
  const std::size_t length = line.length();
  if (length == 0 || !is_digit(line.start[0]))
    return false;
  FieldMasks32 masks = scan_field_masks32(line.start, length);
  Shape shape;
  const std::uint32_t past_line = ~static_cast<std::uint32_t>(low_bits(length));
  if (!classify_line(masks.non_digits, masks.commas | past_line, shape))
    return false;
  auto colons = [&] { return scan_colon_mask32(line.start, length); };
  auto is_short_sample = [&](unsigned s) {
    return s + 8 <= length && s + 8 <= 32 &&
           is_sample_shape8(load_word8(line.start + s, line.buffer_end));
  };
  return finish_fast_fields(line, shape, read_fields(line.start, masks.non_digits),
                            masks.non_digits, masks.commas, colons, is_short_sample, out);
#endif
}

// The record that the fields start: every other field fresh, times without the time offset.
inline HitObject object_from_fast_fields(const FastFields &fields) {
  HitObject object{};
  write_record_head(object, fields.head);
  object.start_time = static_cast<double>(fields.time);
  object.slider_index = -1;
  object.hit_sample = fields.hit_sample;
  return object;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
