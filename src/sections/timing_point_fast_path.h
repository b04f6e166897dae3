// The vector reader of typical timing-point lines: eight (or six) fields of digits and commas,
// with one '.' in the time, an optional '-' and one '.' in the beat length. It never rejects: it
// reads the line or declines it, and parse_timing_point_line decides every declined line. For
// every line it reads, the record is bit for bit the general reader's, padding included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2
#include <immintrin.h>

#include <array>
#include <cstring>

#include "number/digit_vectors.h"
#include "number/digit_words.h"
#include "number/powers_of_ten.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"
#include "number/vector_constants.h"
#include "text/block_load.h"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// line and length: the line, terminator excluded; commas and non_digits: bit i set when byte i
// of the line is ',' (respectively not '0' to '9'), no bit at or beyond length; buffer_end: the
// end of the host's buffer, the bound of every load. True when point was written. The generic
// implementation declines every line; the AVX2 one is read_fast_timing_point below, called out
// of line (for tests and benchmarks).
bool try_fast_timing_point(const char *line, std::size_t length, std::uint64_t commas,
                           std::uint64_t non_digits, std::int32_t time_offset,
                           const char *buffer_end, TimingPoint &point);

#if VESK_HAS_AVX2

namespace timing_point_vector {

constexpr std::uint8_t zero_lane = 0x80; // a shuffle index with the top bit set yields 0

// The reader loads 16 bytes without a check at any byte of the line, reaching up to this many
// bytes past its end: the caller knows them to be readable.
inline constexpr std::size_t overread = 16;

// A number field of 1 to 16 bytes: digits and at most one '.', with 1 to 8 digits before it.
// Row 8 * (bytes - 1) + point - 1, point being the '.''s offset or, without one, bytes, gathers
// the digits from a 16-byte lane that holds the field from its first byte, the point dropped,
// right-aligned (zeros before them); the divisor is 10^(digits after the point), exact, so that the
// integer of the digits divided by it is the field's correctly rounded value.
struct NumberShape {
  std::array<std::uint8_t, 16> gather;
  std::array<double, 2> divisors; // the divisor, and its negation for a field after a '-'
};

constexpr std::array<NumberShape, 128> make_number_shapes() {
  std::array<NumberShape, 128> table{};
  for (unsigned bytes = 1; bytes <= 16; ++bytes) {
    for (unsigned point = 1; point <= 8; ++point) {
      NumberShape &row = table[8 * (bytes - 1) + point - 1];
      const bool has_point = point < bytes;
      const unsigned digits = bytes - has_point;
      row.gather.fill(zero_lane);
      for (unsigned k = 0; k < digits && point <= bytes; ++k)
        row.gather[16 - digits + k] = static_cast<std::uint8_t>(k + (has_point && k >= point));
      const double divisor = double_powers_of_ten[has_point ? bytes - 1 - point : 0];
      row.divisors = {divisor, -divisor};
    }
  }
  return table;
}

alignas(32) inline constexpr auto number_shapes = make_number_shapes();
// "7.25": 3 digits at the end, the '.' skipped; "12345678": 8 digits, no point.
static_assert(number_shapes[8 * 3 + 0].gather[13] == 0 &&
              number_shapes[8 * 3 + 0].gather[14] == 2 &&
              number_shapes[8 * 3 + 0].gather[12] == zero_lane &&
              number_shapes[8 * 3 + 0].divisors[0] == 100);
static_assert(number_shapes[8 * 7 + 7].gather[8] == 0 && number_shapes[8 * 7 + 7].gather[15] == 7 &&
              number_shapes[8 * 7 + 7].gather[7] == zero_lane &&
              number_shapes[8 * 7 + 7].divisors[1] == -1);

// The time and the beat length into point (time_shift added to them: the time offset and -0,
// which leaves every beat length as it is), given the offsets of the line's first two commas and
// its non-digits besides the commas (extra). The time: 1 to 16 bytes of digits and at most one
// '.', 1 to 8 digits before it; the beat length: the same after an optional '-'. Every other
// byte of extra declines the line. 16 bytes from the time and from the beat length's first
// digit are read in one register: one shuffle drops the points and right-aligns the digits,
// multiply-adds join them into eights, then into both fields' integers (below 10^15, so below
// 2^52), which become doubles exactly and are divided by their powers of ten.
[[gnu::always_inline]] inline bool read_leading_fields(const char *text, unsigned c0, unsigned c1,
                                                       std::uint64_t extra, __m128d time_shift,
                                                       TimingPoint &point) {
  // Until the test below, c0 and c1 may be anything up to 64 (no comma): every offset read or
  // shifted by is first cut to the readable bytes (a line of up to 63 and 16 more) or to a
  // shift's range, and the test declines such a line whatever was read.
  const bool negative = text[(c0 + 1) & 63] == '-';
  const unsigned beat_start = c0 + 1 + negative;
  const unsigned beat_bytes = c1 - beat_start;
  const __m256i block = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text))),
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + (beat_start & 31))), 1);
  // Bits 0 to 15: the points from the time's first byte on; bits 16 to 31: from the beat
  // length's first digit on.
  const std::uint64_t points = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(block, vector_constants.dot_bytes)));
  const std::uint64_t beat_points = points >> 16;
  const auto time_point = static_cast<unsigned>(_tzcnt_u64(points | std::uint64_t{1} << (c0 & 63)));
  const auto beat_point =
      static_cast<unsigned>(_tzcnt_u64(beat_points | std::uint64_t{1} << (beat_bytes & 63)));
  // Each field's first '.' and the '-': a second '.' or any other byte stays a mismatch.
  const std::uint64_t expected = _bzhi_u64(_blsi_u64(points), c0) |
                                 std::uint64_t{negative} << ((c0 + 1) & 63) |
                                 _bzhi_u64(_blsi_u64(beat_points), beat_bytes) << (beat_start & 63);
  // Both fields of 1 to 16 bytes, with 1 to 8 digits before their points.
  const unsigned out_of_range =
      ((c0 - 1) | (beat_bytes - 1) | (time_point - 1) << 1 | (beat_point - 1) << 1) >> 4;
  if ((out_of_range | (extra ^ expected)) != 0)
    return false;

  const NumberShape &time_shape = number_shapes[8 * (c0 - 1) + time_point - 1];
  const NumberShape &beat_shape = number_shapes[8 * (beat_bytes - 1) + beat_point - 1];
  const __m256i gather = _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i *>(time_shape.gather.data()))),
      _mm_load_si128(reinterpret_cast<const __m128i *>(beat_shape.gather.data())), 1);
  const __m256i digits =
      _mm256_shuffle_epi8(_mm256_sub_epi8(block, vector_constants.zero_bytes), gather);
  // Lane by lane, 32-bit elements 0 and 1: the first and the last eight of 16 digits.
  const __m256i eights = join_quad_pairs(join_digit_quads(digits));
  const __m256i integers = _mm256_add_epi64(_mm256_mul_epu32(eights, _mm256_set1_epi64x(100000000)),
                                            _mm256_srli_epi64(eights, 32));
  // 2^52 with an integer below it in its mantissa bits, less 2^52: that integer as a double.
  const __m128d two_52 = _mm_castsi128_pd(_mm_set1_epi64x(0x4330000000000000));
  const __m128i both = _mm256_castsi256_si128(_mm256_permute4x64_epi64(integers, 0b1000));
  const __m128d values = _mm_sub_pd(_mm_or_pd(_mm_castsi128_pd(both), two_52), two_52);
  const __m128d divisors =
      _mm_loadh_pd(_mm_load_sd(&time_shape.divisors[0]), &beat_shape.divisors[negative]);
  static_assert(offsetof(TimingPoint, beat_length) == offsetof(TimingPoint, time) + 8);
  _mm_storeu_pd(&point.time, _mm_add_pd(_mm_div_pd(values, divisors), time_shift));
  return true;
}

// The value of a time or beat-length field at p of the given length (after an optional '-' when
// negative) whose non-digit bytes are points (a mask of their offsets): at most one '.' and 1 to
// 8 digits before it; false when the field has another form. end bounds the word loads.
inline bool read_other_number(const char *p, unsigned length, std::uint64_t points, bool negative,
                              const char *end, double &value) {
  const unsigned digits_from = negative;
  const auto point = static_cast<unsigned>(_tzcnt_u64(points | std::uint64_t{1} << length));
  const bool has_point = point < length;
  const DecimalLayout layout{point - digits_from, length - point - has_point, has_point, negative};
  if ((points & (points - 1)) != 0 || layout.integer_digits - 1 > 7 ||
      (has_point && p[point] != '.'))
    return false;
  const ShortDecimal decimal = short_decimal_of_layout(p, layout, end);
  if (decimal.end == nullptr) // too many digits for an exact division: the general converter
    return scan_double_fallback(p, p + length, value) == p + length;
  value = short_decimal_value(decimal);
  return true;
}

// The shift that read_leading_fields adds: the time offset to the time, -0 to the beat length.
inline __m128d leading_field_shift(std::int32_t time_offset) {
  return _mm_set_pd(-0.0, static_cast<double>(time_offset));
}

// Row 6 * (eight fields) + 3 * (sample index digits) + (volume digits) - 4 gathers fields 3 to 8
// (meter and sample set of one digit, sample index of 1 or 2, volume of 1 to 3, uninherited and
// effects of one digit), loaded from the meter's first byte into both 16-byte lanes, each
// right-aligned into its own 4-byte group: fields 3 to 6 in the low lane, 7 and 8 in the high
// one (left zero in the rows of six-field lines).
using FieldGather = std::array<std::uint8_t, 32>;

// Where fields 3 to 8 end: bit 0 is the comma before the meter, then a bit at each later comma
// and at the line's end.
constexpr std::uint64_t tail_ends(bool eight, unsigned index_digits, unsigned volume_digits) {
  const unsigned volume_end = 5 + index_digits + 1 + volume_digits;
  std::uint64_t ends =
      0b10101 | std::uint64_t{1} << (5 + index_digits) | std::uint64_t{1} << volume_end;
  return eight ? ends | std::uint64_t{0b10100} << volume_end : ends;
}

// One common form of fields 3 to 8: its ends (tail_ends), its gather, and in element 0 of
// uninherited the value of the gathered uninherited field that reads as true (1; 0 in the rows
// of six fields, whose field then reads as the default, true).
struct TailShape {
  FieldGather gather;
  std::array<std::int32_t, 4> uninherited;
  std::uint64_t ends; // 0 in an empty slot, which no line's ends equal
  std::uint64_t unused;
};

// The twelve forms lie in a table of 16 slots at the top four bits of the low 32 bits of their
// ends times this factor, no two in one slot (make_tail_shapes checks).
inline constexpr std::uint32_t tail_hash_factor = 0x325992;

constexpr unsigned tail_slot(std::uint64_t ends) {
  return static_cast<std::uint32_t>(ends) * tail_hash_factor >> 28;
}

constexpr FieldGather make_field_gather(bool eight, unsigned index_digits, unsigned volume_digits) {
  FieldGather row{};
  row.fill(zero_lane);
  const unsigned volume = 5 + index_digits;
  const unsigned uninherited = volume + volume_digits + 1;
  const unsigned starts[6] = {0, 2, 4, volume, uninherited, uninherited + 2};
  const unsigned digits[6] = {1, 1, index_digits, volume_digits, 1, 1};
  for (unsigned group = 0; group < (eight ? 6u : 4u); ++group)
    for (unsigned j = 0; j < digits[group]; ++j)
      row[4 * group + 4 - digits[group] + j] = static_cast<std::uint8_t>(starts[group] + j);
  return row;
}

// Empty (all slots zero) when two forms would share a slot.
constexpr std::array<TailShape, 16> make_tail_shapes() {
  std::array<TailShape, 16> table{};
  for (unsigned eight = 0; eight <= 1; ++eight) {
    for (unsigned index_digits = 1; index_digits <= 2; ++index_digits) {
      for (unsigned volume_digits = 1; volume_digits <= 3; ++volume_digits) {
        const std::uint64_t ends = tail_ends(eight, index_digits, volume_digits);
        TailShape &shape = table[tail_slot(ends)];
        if (shape.ends != 0)
          return {};
        shape = {make_field_gather(eight, index_digits, volume_digits),
                 {static_cast<std::int32_t>(eight), 0, 0, 0},
                 ends,
                 0};
      }
    }
  }
  return table;
}

alignas(32) inline constexpr auto tail_shapes = make_tail_shapes();

constexpr unsigned filled_tail_slots() {
  unsigned filled = 0;
  for (const TailShape &shape : tail_shapes)
    filled += shape.ends != 0;
  return filled;
}

static_assert(filled_tail_slots() == 12);
// "4,1,0,100,1,0" and "4,1,12,5": the first row's ends, and where the fields land.
static_assert(tail_ends(true, 1, 3) == 0b101010001010101 && tail_ends(false, 2, 1) == 0b1010010101);
static_assert(tail_shapes[tail_slot(tail_ends(false, 1, 1))].gather ==
              FieldGather{0x80, 0x80, 0x80, 0,    0x80, 0x80, 0x80, 2,    0x80, 0x80, 0x80,
                          4,    0x80, 0x80, 0x80, 6,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                          0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
static_assert(tail_shapes[tail_slot(tail_ends(true, 2, 3))].gather ==
              FieldGather{0x80, 0x80, 0x80, 0,    0x80, 0x80, 0x80, 2,    0x80, 0x80, 4,
                          5,    0x80, 7,    8,    9,    0x80, 0x80, 0x80, 11,   0x80, 0x80,
                          0x80, 13,   0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});

// A field of 1 to 4 digits.
inline std::uint32_t short_field_value(const char *field, unsigned digits) {
  return combine_four_digits(load_known_word4(field), digits);
}

// Meter, sample set, sample index and volume into point: four adjacent 32-bit fields. False
// when the sample set is out of range (0 to 3), which the general reader rejects.
inline bool store_middle_fields(__m128i middle, TimingPoint &point) {
  static_assert(offsetof(TimingPoint, volume) == offsetof(TimingPoint, meter) + 12);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(&point.meter), middle);
  return static_cast<std::uint32_t>(_mm_extract_epi32(middle, 1)) < 4;
}

// Uninherited (element 0 of last: 0 or 1), the padding after it (zero) and effects (element 1)
// into point with one store.
inline void store_last_fields(__m128i last, TimingPoint &point) {
  static_assert(offsetof(TimingPoint, effects) == offsetof(TimingPoint, uninherited) + 4);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(&point.uninherited), last);
}

// read_tail_fields for the forms tail_shapes does not hold: 4 or 6 fields of 1 to 4 digits each,
// read one by one; false for any other form (declined) and as store_middle_fields. Out of line.
[[gnu::noinline]] inline bool read_other_tail_fields(const char *meter, std::uint64_t ends,
                                                     TimingPoint &point) {
  // 5 or 7 ends (bit 0 included): the only counts that give 7 with bit 1 set. No two ends
  // adjacent, and every byte has an end at most 4 bytes after it: the line's end is the highest
  // bit of ends, so the bytes near an end fill a run of low bits exactly when every byte up to
  // it is near one.
  std::uint64_t near_end = ends | ends >> 1;
  near_end |= near_end >> 2 | ends >> 4;
  if ((__builtin_popcountll(ends) | 2) != 7 || (ends & ends >> 1) != 0 ||
      (near_end & (near_end + 1)) != 0)
    return false;
  std::uint64_t rest = ends & (ends - 1);
  unsigned field_ends[4];
  for (unsigned &end : field_ends) {
    end = static_cast<unsigned>(__builtin_ctzll(rest));
    rest &= rest - 1;
  }
  const char *before = meter - 1; // the comma before the meter
  unsigned start = 0;
  std::int32_t values[4];
  for (unsigned k = 0; k < 4; ++k) {
    values[k] =
        static_cast<std::int32_t>(short_field_value(before + start + 1, field_ends[k] - start - 1));
    start = field_ends[k];
  }
  const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values));
  std::int32_t uninherited = 1, effects = 0;
  if (rest != 0) { // eight fields
    const auto uninherited_end = static_cast<unsigned>(__builtin_ctzll(rest));
    const unsigned line_end = 63 - static_cast<unsigned>(__builtin_clzll(ends));
    uninherited = before[start + 1] == '1';
    effects = static_cast<std::int32_t>(
        short_field_value(before + uninherited_end + 1, line_end - uninherited_end - 1));
  }
  store_last_fields(_mm_setr_epi32(uninherited, effects, 0, 0), point);
  return store_middle_fields(middle, point);
}

// Fields 3 to 8 (or 6; uninherited and effects then keep their defaults) into point, from the
// meter's first byte, given their ends (tail_ends' layout; the line's bytes from the meter on
// are digits and commas): the common short forms in one gather. False as read_other_tail_fields.
[[gnu::always_inline]] inline bool read_tail_fields(const char *meter, std::uint64_t ends,
                                                    TimingPoint &point) {
  const TailShape &shape = tail_shapes[tail_slot(ends)];
  if (shape.ends != ends)
    return read_other_tail_fields(meter, ends, point);
  const __m256i text =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(meter)));
  const __m256i fields = join_digit_quads(_mm256_shuffle_epi8(
      _mm256_sub_epi8(text, vector_constants.zero_bytes),
      _mm256_load_si256(reinterpret_cast<const __m256i *>(shape.gather.data()))));
  // A one-digit field reads as uninherited exactly when it is 1.
  const __m128i last = _mm256_extracti128_si256(fields, 1);
  const __m128i uninherited = _mm_and_si128(
      _mm_cmpeq_epi32(last,
                      _mm_load_si128(reinterpret_cast<const __m128i *>(shape.uninherited.data()))),
      _mm_cvtsi32_si128(1));
  store_last_fields(_mm_blend_epi32(uninherited, last, 0b0010), point);
  return store_middle_fields(_mm256_castsi256_si128(fields), point);
}

// A zero-padded copy of the line, for a caller whose line lies too close to the buffer's end for
// the reader's overreads.
[[gnu::noinline]] inline const char *padded_copy(const char *line, std::size_t length,
                                                 char (&copy)[64 + overread]) {
  std::memset(copy, 0, sizeof copy);
  std::memcpy(copy, line, length);
  return copy;
}

// The reader for the lines whose time or beat length read_leading_fields does not take (a beat
// length of 16 digits or more, say): each field converted on its own, then the tail as there.
// Out of line.
[[gnu::noinline]] inline bool
read_other_timing_point(const char *text, std::size_t length, std::uint64_t commas,
                        std::uint64_t non_digits, std::int32_t time_offset, TimingPoint &point) {
  const auto c0 = static_cast<unsigned>(_tzcnt_u64(commas));
  const std::uint64_t later_commas = _blsr_u64(commas);
  const auto c1 = static_cast<unsigned>(_tzcnt_u64(later_commas));
  if (c0 == 0 || c1 > length)
    return false;
  const char *end = text + length + overread;
  const std::uint64_t extra = non_digits ^ commas;
  const bool negative = text[c0 + 1] == '-';
  const unsigned beat_bytes = c1 - c0 - 1;
  const std::uint64_t time_points = _bzhi_u64(extra, c0);
  const std::uint64_t beat_points =
      _bzhi_u64(extra >> (c0 + 1), beat_bytes) & ~std::uint64_t{negative};
  double time, beat_length;
  if ((time_points | beat_points << (c0 + 1) | std::uint64_t{negative} << (c0 + 1)) != extra ||
      !read_other_number(text, c0, time_points, false, end, time) ||
      !read_other_number(text + c0 + 1, beat_bytes, beat_points, negative, end, beat_length))
    return false;
  point.time = static_cast<double>(time_offset) + time;
  point.beat_length = beat_length;
  return read_tail_fields(text + c1 + 1, (later_commas | std::uint64_t{1} << length) >> c1, point);
}

} // namespace timing_point_vector

// The vector reader itself, inlined into the section's line loop (the call and its spills cost
// a short line more than the reader's arithmetic). text: the line, at most 63 bytes, followed
// by at least overread readable bytes; commas and non_digits as try_fast_timing_point's;
// time_shift from leading_field_shift. Field bounds come from the comma mask, and the
// non-digit mask proves every field plain in one test. A line whose time or beat length it
// declines may still be one that read_other_timing_point takes: the caller asks it then, out of
// line, so that the loop keeps nothing alive for it.
[[gnu::always_inline]] inline bool read_fast_timing_point(const char *text, std::size_t length,
                                                          std::uint64_t commas,
                                                          std::uint64_t non_digits,
                                                          __m128d time_shift, TimingPoint &point) {
  using namespace timing_point_vector;
  const auto c0 = static_cast<unsigned>(_tzcnt_u64(commas));
  const std::uint64_t later_commas = _blsr_u64(commas);
  const auto c1 = static_cast<unsigned>(_tzcnt_u64(later_commas));
  if (!read_leading_fields(text, c0, c1, non_digits ^ commas, time_shift, point))
    return false;
  return read_tail_fields(text + c1 + 1, (later_commas | std::uint64_t{1} << length) >> c1, point);
}

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
