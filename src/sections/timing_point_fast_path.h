// The vector reader of typical timing-point lines: eight (or six) fields of digits and commas,
// with an optional '-' and '.' in the beat length. It never rejects: it reads the line or declines
// it, and parse_timing_point_line decides every declined line. For every line it reads, the record
// is bit for bit the general reader's.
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

// Entry k moves the first k bytes of an 8-byte group to its last k positions and zeroes the
// others; offset is the group's first byte in its 16-byte lane (0 or 8).
constexpr std::array<std::uint64_t, 9> make_right_align_table(unsigned offset) {
  std::array<std::uint64_t, 9> table{};
  for (unsigned k = 0; k <= 8; ++k) {
    for (unsigned i = 0; i < 8; ++i) {
      std::uint64_t index = i < 8 - k ? zero_lane : offset + i - (8 - k);
      table[k] |= index << (8 * i);
    }
  }
  return table;
}

inline constexpr auto right_align_low = make_right_align_table(0);
inline constexpr auto right_align_high = make_right_align_table(8);
static_assert(right_align_low[0] == 0x8080808080808080 && right_align_low[8] == 0x0706050403020100);
static_assert(right_align_low[3] == 0x0201008080808080 &&
              right_align_high[1] == 0x0880808080808080);

// Row 6 * (eight fields) + 3 * (sample index digits) + (volume digits) - 4 gathers fields 3 to 8
// (meter and sample set of one digit, sample index of 1 or 2, volume of 1 to 3, uninherited and
// effects of one digit), loaded from the meter's first byte into both 16-byte lanes, each
// right-aligned into its own 4-byte group: fields 3 to 6 in the low lane, 7 and 8 in the high
// one (left zero in the rows of six-field lines).
using FieldGather = std::array<std::uint8_t, 32>;

constexpr std::array<FieldGather, 12> make_field_gather_table() {
  std::array<FieldGather, 12> table{};
  for (unsigned eight = 0; eight <= 1; ++eight) {
    for (unsigned index_digits = 1; index_digits <= 2; ++index_digits) {
      for (unsigned volume_digits = 1; volume_digits <= 3; ++volume_digits) {
        FieldGather &row = table[6 * eight + 3 * index_digits + volume_digits - 4];
        row.fill(zero_lane);
        const unsigned volume = 5 + index_digits;
        const unsigned uninherited = volume + volume_digits + 1;
        const unsigned starts[6] = {0, 2, 4, volume, uninherited, uninherited + 2};
        const unsigned digits[6] = {1, 1, index_digits, volume_digits, 1, 1};
        for (unsigned group = 0; group < (eight ? 6u : 4u); ++group)
          for (unsigned j = 0; j < digits[group]; ++j)
            row[4 * group + 4 - digits[group] + j] = static_cast<std::uint8_t>(starts[group] + j);
      }
    }
  }
  return table;
}

alignas(32) inline constexpr auto field_gather = make_field_gather_table();
static_assert(field_gather[0] == FieldGather{0x80, 0x80, 0x80, 0,    0x80, 0x80, 0x80, 2,
                                             0x80, 0x80, 0x80, 4,    0x80, 0x80, 0x80, 6,
                                             0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                             0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});
static_assert(field_gather[11] == FieldGather{0x80, 0x80, 0x80, 0,    0x80, 0x80, 0x80, 2,
                                              0x80, 0x80, 4,    5,    0x80, 7,    8,    9,
                                              0x80, 0x80, 0x80, 11,   0x80, 0x80, 0x80, 13,
                                              0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80});

// The reader loads words without a check (load_known_word8, load_known_word4) at any byte of
// the line, reaching up to this many bytes past its end: the caller knows them to be readable.
inline constexpr std::size_t overread = 16;

inline __m128i digit_values(__m128i text) { return _mm_sub_epi8(text, _mm_set1_epi8('0')); }

// A field of 1 to 4 digits.
inline std::uint32_t short_field_value(const char *field, unsigned digits) {
  return combine_four_digits(load_known_word4(field), digits);
}

// Row F gathers F fraction digits (1 to 13) from a 16-byte lane that holds them from its first
// byte: the first 8 right-aligned into bytes 0 to 7, the rest into bytes 8 to 15.
using FractionGather = std::array<std::uint64_t, 2>;

constexpr std::array<FractionGather, 14> make_fraction_gather_table() {
  std::array<FractionGather, 14> table{};
  for (unsigned digits = 0; digits < 14; ++digits) {
    const unsigned head = digits < 8 ? digits : 8;
    table[digits] = {right_align_low[head], right_align_high[digits - head]};
  }
  return table;
}

alignas(16) inline constexpr auto fraction_gather = make_fraction_gather_table();
static_assert(fraction_gather[3][0] == right_align_low[3] &&
              fraction_gather[3][1] == 0x8080808080808080 &&
              fraction_gather[13][1] == right_align_high[5]);

// The time (T digits) and the beat length's mantissa: its I integer digits (1 to 8) and F
// fraction digits (0 to 13) read as one integer. All four runs of at most 8 digits (time,
// integer, first 8 and last F - 8 fraction digits) are converted together: each right-aligned
// into its own 8-byte group, then joined pairwise into 2-, 4- and 8-digit values; without
// fraction digits, the first two alone.
struct TimeAndMantissa {
  std::uint64_t time;
  std::uint64_t mantissa;
};

inline TimeAndMantissa read_time_and_mantissa(const char *time, unsigned time_digits,
                                              const char *integer, unsigned integer_digits,
                                              unsigned fraction_digits) {
  // A pshufb index selects within its own 16-byte lane: time and integer share the low lane.
  const __m128i low_text = _mm_set_epi64x(static_cast<long long>(load_known_word8(integer)),
                                          static_cast<long long>(load_known_word8(time)));
  const __m128i low_gather =
      _mm_set_epi64x(static_cast<long long>(right_align_high[integer_digits]),
                     static_cast<long long>(right_align_low[time_digits]));
  if (fraction_digits == 0) { // the low lane alone
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(
        join_quad_pairs(join_digit_quads(_mm_shuffle_epi8(digit_values(low_text), low_gather)))));
    return {both & 0xFFFFFFFF, both >> 32};
  }
  // The fraction's first 16 bytes fill the high lane.
  const char *fraction = integer + integer_digits + 1;
  const __m256i text =
      _mm256_inserti128_si256(_mm256_castsi128_si256(low_text),
                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(fraction)), 1);
  const __m256i gather = _mm256_inserti128_si256(
      _mm256_castsi128_si256(low_gather),
      _mm_load_si128(reinterpret_cast<const __m128i *>(fraction_gather[fraction_digits].data())),
      1);
  const __m256i digits = _mm256_shuffle_epi8(_mm256_sub_epi8(text, _mm256_set1_epi8('0')), gather);
  // Lane by lane: time, integer (low lane); head, tail (high lane), in 32-bit elements 0 and 1.
  const __m256i eights = join_quad_pairs(join_digit_quads(digits));
  const auto low = static_cast<std::uint64_t>(_mm256_extract_epi64(eights, 0));
  const auto high = static_cast<std::uint64_t>(_mm256_extract_epi64(eights, 2));
  const std::uint64_t integer_value = low >> 32;
  const std::uint64_t head_value = high & 0xFFFFFFFF;
  const std::uint64_t tail_value = high >> 32;
  const unsigned head = fraction_digits < 8 ? fraction_digits : 8;
  const unsigned tail = fraction_digits - head;
  return {low & 0xFFFFFFFF,
          (integer_value * integer_powers_of_ten[head] + head_value) * integer_powers_of_ten[tail] +
              tail_value};
}

// Meter, sample set, sample index and volume into point: four adjacent 32-bit fields. False
// when the sample set is out of range (0 to 3), which the general reader rejects.
inline bool store_middle_fields(__m128i middle, TimingPoint &point) {
  static_assert(offsetof(TimingPoint, volume) == offsetof(TimingPoint, meter) + 12);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(&point.meter), middle);
  return static_cast<std::uint32_t>(_mm_extract_epi32(middle, 1)) < 4;
}

// read_tail_fields below for the forms its gather does not take, out of line.
[[gnu::noinline]] inline bool read_other_tail_fields(const char *meter, std::uint64_t ends,
                                                     unsigned meter_end, unsigned set_end,
                                                     unsigned index_end, unsigned volume_end,
                                                     TimingPoint &point) {
  const char *before = meter - 1; // the comma before the meter
  const __m128i middle = _mm_setr_epi32(
      static_cast<int>(short_field_value(meter, meter_end - 1)),
      static_cast<int>(short_field_value(before + meter_end + 1, set_end - meter_end - 1)),
      static_cast<int>(short_field_value(before + set_end + 1, index_end - set_end - 1)),
      static_cast<int>(short_field_value(before + index_end + 1, volume_end - index_end - 1)));
  const std::uint64_t after_volume = ends >> volume_end;
  point.uninherited = true;
  point.effects = 0;
  if (after_volume != 1) { // eight fields
    const unsigned uninherited_end =
        volume_end + 1 + static_cast<unsigned>(__builtin_ctzll(after_volume >> 1));
    const unsigned line_end = 63 - static_cast<unsigned>(__builtin_clzll(ends));
    point.uninherited = before[volume_end + 1] == '1';
    point.effects = static_cast<std::int32_t>(
        short_field_value(before + uninherited_end + 1, line_end - uninherited_end - 1));
  }
  return store_middle_fields(middle, point);
}

// Fields 3 to 8 (or 6; uninherited and effects then keep their defaults) into point, from the
// meter's first byte, given their ends (the commas and the line end) as offsets from the comma
// before the meter: ends holds a bit at each (bit 0 is that comma), and meter_end to volume_end
// are its next four. The common short forms in one gather. False as store_middle_fields.
[[gnu::always_inline]] inline bool read_tail_fields(const char *meter, std::uint64_t ends,
                                                    unsigned meter_end, unsigned set_end,
                                                    unsigned index_end, unsigned volume_end,
                                                    TimingPoint &point) {
  const unsigned index_digits = index_end - set_end - 1;
  const unsigned volume_digits = volume_end - index_end - 1;
  // 1 when the volume ends the line; 0b10101 when one-digit uninherited and effects follow.
  const std::uint64_t after_volume = ends >> volume_end;
  const bool eight = after_volume != 1;
  if (meter_end != 2 || set_end != 4 || index_digits > 2 || volume_digits > 3 ||
      (eight && after_volume != 0b10101))
    return read_other_tail_fields(meter, ends, meter_end, set_end, index_end, volume_end, point);
  const FieldGather &row = field_gather[6 * eight + 3 * index_digits + volume_digits - 4];
  const __m256i gather = _mm256_load_si256(reinterpret_cast<const __m256i *>(row.data()));
  const __m256i text =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(meter)));
  const __m256i fields =
      join_digit_quads(_mm256_shuffle_epi8(_mm256_sub_epi8(text, _mm256_set1_epi8('0')), gather));
  const auto last_two =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(fields, 1)));
  // A one-digit field reads as uninherited exactly when it is 1.
  point.uninherited = !eight || (last_two & 0xFFFFFFFF) == 1;
  point.effects = static_cast<std::int32_t>(last_two >> 32);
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

} // namespace timing_point_vector

// The vector reader itself, inlined into the section's line loop (the call and its spills cost
// a short line more than the reader's arithmetic). Field bounds come from the comma mask, and
// the non-digit mask proves every field plain in one test.
[[gnu::always_inline]] inline bool
read_fast_timing_point(const char *line, std::size_t length, std::uint64_t commas,
                       std::uint64_t non_digits, std::int32_t time_offset, const char *buffer_end,
                       TimingPoint &point) {
  using namespace timing_point_vector;
  // Eight fields, or the six of older files (uninherited and effects keep their defaults):
  // 7 or 5 commas, the only counts that give 7 with bit 1 set.
  const int comma_count = __builtin_popcountll(commas);
  if (length < 11 || length > 63 || (comma_count | 2) != 7)
    return false;
  const auto c0 = static_cast<unsigned>(__builtin_ctzll(commas));
  const std::uint64_t later_commas = commas & (commas - 1);
  const auto c1 = static_cast<unsigned>(__builtin_ctzll(later_commas));
  // Fields 3 to 8 (or 6) hold 1 to 4 bytes each: from c1 on, no two field ends (the commas and the
  // line end) are adjacent, and every byte has a field end at most 4 bytes after it. The line
  // end is the highest bit of ends, so the bytes near an end fill a run of low bits exactly
  // when every byte up to it is near one.
  const std::uint64_t ends = (later_commas | std::uint64_t{1} << length) >> c1;
  std::uint64_t near_end = ends | ends >> 1;
  near_end |= near_end >> 2 | ends >> 4;
  if (c0 - 1 > 7 || (ends & ends >> 1) != 0 || (near_end & (near_end + 1)) != 0)
    return false;

  // The non-digits besides the commas: at most a '-' opening the beat length and one '.'.
  std::uint64_t extra = non_digits ^ commas;
  char copy[64 + overread];
  const char *text =
      bytes_left(line, buffer_end) >= length + overread ? line : padded_copy(line, length, copy);
  const bool negative = text[c0 + 1] == '-';
  extra &= ~(std::uint64_t{negative} << (c0 + 1));
  const bool has_point = extra != 0;
  const unsigned dot = has_point ? static_cast<unsigned>(__builtin_ctzll(extra)) : c1;
  const unsigned integer_start = c0 + 1 + negative;
  const unsigned integer_digits = dot - integer_start;
  const unsigned fraction_digits = has_point ? c1 - dot - 1 : 0;
  if (integer_digits - 1 > 7 || dot > c1 || (extra & (extra - 1)) != 0 ||
      (has_point && text[dot] != '.') || fraction_digits > 13 ||
      integer_digits + fraction_digits > 18)
    return false;

  const TimeAndMantissa numbers =
      read_time_and_mantissa(text, c0, text + integer_start, integer_digits, fraction_digits);
  double beat_length;
  if (numbers.mantissa <= exact_mantissa_limit) {
    double value = short_decimal_magnitude({nullptr, numbers.mantissa, fraction_digits, false});
    beat_length = negative ? -value : value;
  } else if (scan_double_fallback(text + c0 + 1, text + c1, beat_length) != text + c1) {
    return false;
  }
  point.time = static_cast<double>(numbers.time) + static_cast<double>(time_offset);
  point.beat_length = beat_length;

  // The commas after c1, as offsets from it.
  std::uint64_t rest = ends & (ends - 1);
  const auto meter_end = static_cast<unsigned>(__builtin_ctzll(rest));
  rest &= rest - 1;
  const auto set_end = static_cast<unsigned>(__builtin_ctzll(rest));
  rest &= rest - 1;
  const auto index_end = static_cast<unsigned>(__builtin_ctzll(rest));
  rest &= rest - 1;
  const auto volume_end = static_cast<unsigned>(__builtin_ctzll(rest));
  return read_tail_fields(text + c1 + 1, ends, meter_end, set_end, index_end, volume_end, point);
}

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
