#include "sections/timing_point_fast_path.h"

#include <array>

#include "number/digit_words.h"
#include "number/powers_of_ten.h"
#include "number/real_fields.h"
#include "number/short_decimal.h"
#include "text/block_load.h"

#if VESK_HAS_AVX2
#include <immintrin.h>
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

#if VESK_HAS_AVX2

namespace {

constexpr std::uint8_t zero_lane = 0x80; // a shuffle index with the top bit set yields 0

// Entry k moves the first k bytes of an 8-byte half to its last k positions and zeroes the
// others; offset is the half's first byte in the 16-byte vector (0 or 8).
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

constexpr auto integer_half = make_right_align_table(0);
constexpr auto fraction_half = make_right_align_table(8);
static_assert(integer_half[0] == 0x8080808080808080 && integer_half[8] == 0x0706050403020100);
static_assert(integer_half[3] == 0x0201008080808080 && fraction_half[1] == 0x0880808080808080);

// Row 3 * (sample index digits) + (volume digits) - 4 gathers fields 3 to 6 (meter and sample
// set of one digit, sample index of 1 or 2, volume of 1 to 3), loaded from the meter's first
// byte, each right-aligned into its own 4-byte group.
using FieldGather = std::array<std::uint8_t, 16>;

constexpr std::array<FieldGather, 6> make_field_gather_table() {
  std::array<FieldGather, 6> table{};
  for (unsigned index_digits = 1; index_digits <= 2; ++index_digits) {
    for (unsigned volume_digits = 1; volume_digits <= 3; ++volume_digits) {
      FieldGather &row = table[3 * index_digits + volume_digits - 4];
      row.fill(zero_lane);
      const unsigned starts[4] = {0, 2, 4, 5 + index_digits};
      const unsigned digits[4] = {1, 1, index_digits, volume_digits};
      for (unsigned group = 0; group < 4; ++group)
        for (unsigned j = 0; j < digits[group]; ++j)
          row[4 * group + 4 - digits[group] + j] = static_cast<std::uint8_t>(starts[group] + j);
    }
  }
  return table;
}

constexpr auto field_gather = make_field_gather_table();
static_assert(field_gather[0] == FieldGather{0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 2, 0x80, 0x80,
                                             0x80, 4, 0x80, 0x80, 0x80, 6});
static_assert(field_gather[5] == FieldGather{0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 2, 0x80, 0x80,
                                             4, 5, 0x80, 7, 8, 9});

// Eight 16-bit lanes of adjacent digit bytes joined as 10 * first + second, then four 32-bit
// lanes of adjacent pairs joined as 100 * first + second.
inline __m128i join_digit_quads(__m128i digits) {
  __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A)); // bytes 10, 1
  return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));          // words 100, 1
}

inline __m128i digit_values(__m128i text) { return _mm_sub_epi8(text, _mm_set1_epi8('0')); }

// A field of 1 to 4 digits.
inline std::uint32_t short_field_value(const char *field, unsigned digits, const char *buffer_end) {
  if (digits == 1)
    return static_cast<std::uint32_t>(*field - '0');
  return combine_four_digits(load_word4(field, buffer_end), digits);
}

// Shape of the beat length: [-] integer digits [. fraction digits].
struct BeatLengthShape {
  const char *field;     // first byte, '-' included
  const char *field_end; // its comma
  const char *integer;
  unsigned integer_digits;  // 1 to 8
  unsigned fraction_digits; // 0 to 13
  bool negative;
};

// I and D: the integer digits and the first eight fraction digits, both from one vector.
inline std::uint64_t gather_mantissa_head(const BeatLengthShape &shape, const char *buffer_end) {
  unsigned head_fraction = shape.fraction_digits < 8 ? shape.fraction_digits : 8;
  const char *fraction = shape.integer + shape.integer_digits + 1;
  std::uint64_t fraction_word = head_fraction == 0 ? 0 : load_word8(fraction, buffer_end);
  __m128i text = _mm_set_epi64x(static_cast<long long>(fraction_word),
                                static_cast<long long>(load_word8(shape.integer, buffer_end)));
  __m128i gather = _mm_set_epi64x(static_cast<long long>(fraction_half[head_fraction]),
                                  static_cast<long long>(integer_half[shape.integer_digits]));
  __m128i quads = join_digit_quads(_mm_shuffle_epi8(digit_values(text), gather));
  __m128i halves = _mm_madd_epi16(_mm_packus_epi32(quads, quads), _mm_set1_epi32(0x0001'2710));
  auto integer_value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves));
  auto fraction_value = static_cast<std::uint32_t>(_mm_extract_epi32(halves, 1));
  return std::uint64_t{integer_value} * integer_powers_of_ten[head_fraction] + fraction_value;
}

bool read_beat_length(const BeatLengthShape &shape, const char *buffer_end, double &beat_length) {
  std::uint64_t mantissa = gather_mantissa_head(shape, buffer_end);
  if (shape.fraction_digits > 8) {
    unsigned tail = shape.fraction_digits - 8;
    const char *tail_digits = shape.integer + shape.integer_digits + 1 + 8;
    mantissa = mantissa * integer_powers_of_ten[tail] +
               combine_eight_digits(load_word8(tail_digits, buffer_end), tail);
  }
  if (mantissa > exact_mantissa_limit)
    return scan_double_fallback(shape.field, shape.field_end, beat_length) == shape.field_end;
  double value = short_decimal_magnitude({shape.field_end, mantissa, shape.fraction_digits, false});
  beat_length = shape.negative ? -value : value;
  return true;
}

// Meter, sample set, sample index and volume, the common short forms in one gather.
void read_middle_fields(const char *meter, const unsigned lengths[4], const char *buffer_end,
                        std::uint32_t values[4]) {
  if (lengths[0] == 1 && lengths[1] == 1 && lengths[2] <= 2 && lengths[3] <= 3) {
    const FieldGather &row = field_gather[3 * lengths[2] + lengths[3] - 4];
    __m128i gather = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row.data()));
    __m128i digits = _mm_shuffle_epi8(digit_values(load_block16(meter, buffer_end)), gather);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(values), join_digit_quads(digits));
    return;
  }
  for (unsigned k = 0; k < 4; ++k) {
    values[k] = short_field_value(meter, lengths[k], buffer_end);
    meter += lengths[k] + 1;
  }
}

} // namespace

bool try_fast_timing_point(const char *line, std::size_t length, std::uint64_t commas,
                           std::uint64_t non_digits, std::int32_t time_offset,
                           const char *buffer_end, TimingPoint &point) {
  if (length < 15 || length > 64 || __builtin_popcountll(commas) != 7)
    return false;
  unsigned comma[8];
  for (unsigned k = 0; k < 7; ++k) {
    comma[k] = static_cast<unsigned>(__builtin_ctzll(commas));
    commas &= commas - 1;
  }
  comma[7] = static_cast<unsigned>(length); // the end of field 8
  // Unsigned wrap-around turns "1 <= n <= m" into one comparison: n - 1 <= m - 1.
  if (comma[0] - 1 > 7)
    return false;
  unsigned lengths[6];
  for (unsigned k = 0; k < 6; ++k) {
    lengths[k] = comma[k + 2] - comma[k + 1] - 1;
    if (lengths[k] - 1 > 3)
      return false;
  }

  BeatLengthShape shape{};
  shape.field = line + comma[0] + 1;
  shape.field_end = line + comma[1];
  shape.negative = *shape.field == '-';
  unsigned integer_start = comma[0] + 1 + shape.negative;
  shape.integer = line + integer_start;
  // comma[1] is a non-digit at or after integer_start, so the shifted mask is never 0.
  shape.integer_digits = static_cast<unsigned>(__builtin_ctzll(non_digits >> integer_start));
  if (shape.integer_digits - 1 > 7)
    return false;
  unsigned point_at = integer_start + shape.integer_digits;
  bool has_point = point_at < comma[1];
  if (has_point) {
    shape.fraction_digits = comma[1] - point_at - 1;
    if (line[point_at] != '.' || shape.fraction_digits > 13 ||
        shape.integer_digits + shape.fraction_digits > 18)
      return false;
  }
  // The commas, the '.' and the '-' are known non-digits; any other one declines the line.
  if (static_cast<unsigned>(__builtin_popcountll(non_digits)) != 7u + has_point + shape.negative)
    return false;

  std::uint32_t middle[4];
  read_middle_fields(line + comma[1] + 1, lengths, buffer_end, middle);
  if (middle[1] >= 4)
    return false;
  double beat_length;
  if (!read_beat_length(shape, buffer_end, beat_length))
    return false;

  std::uint64_t time = combine_eight_digits(load_word8(line, buffer_end), comma[0]);
  point.time = static_cast<double>(time) + static_cast<double>(time_offset);
  point.beat_length = beat_length;
  point.meter = static_cast<std::int32_t>(middle[0]);
  point.sample_set = middle[1];
  point.sample_index = static_cast<std::int32_t>(middle[2]);
  point.volume = static_cast<std::int32_t>(middle[3]);
  point.uninherited = line[comma[5] + 1] == '1';
  point.effects =
      static_cast<std::int32_t>(short_field_value(line + comma[6] + 1, lengths[5], buffer_end));
  return true;
}

#else

bool try_fast_timing_point(const char *, std::size_t, std::uint64_t, std::uint64_t, std::int32_t,
                           const char *, TimingPoint &) {
  return false;
}

#endif

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
