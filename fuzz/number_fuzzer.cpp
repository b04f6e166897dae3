// The scalar field parsers of every implementation against a reference written from their rules
// (digit rule, range rule, white space, signs) on top of fast_float, and every accepted real number
// against the C library's strtod or strtof: the same value, bit for bit.
//
// Input: byte 0 chooses the bound of scan_float_bounded, the rest is the field text, placed so
// that it ends at an unreadable page.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>

#include "fuzz_input.h"

namespace {

// ---- The reference -------------------------------------------------------------------------

bool is_white_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }
// Blanks are only space and tab, a narrower class than is_white_space, which also takes the bytes
// 9 to 13 (tab, newline, vertical tab, form feed, carriage return); the double and float field
// rules allow only blanks after the number.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Never reads at or past end, which matters because the text ends right before an unreadable page;
// returns end when the rest is all white space.
const char *skip_white_space(const char *p, const char *end) {
  while (p < end && is_white_space(*p))
    ++p;
  return p;
}
const char *skip_blanks(const char *p, const char *end) {
  while (p < end && is_blank(*p))
    ++p;
  return p;
}

// The digit rule: a saturating magnitude; nullptr when there is no digit.
const char *read_magnitude(const char *p, const char *end, std::uint64_t &magnitude,
                           bool &overflow) {
  const char *first = p;
  magnitude = 0;
  overflow = false;
  // Digits are still consumed after an overflow, so the stop position is always after the last
  // digit, whatever its length.
  for (; p < end && is_digit(*p); ++p) {
    unsigned digit = unsigned(*p - '0');
    if (overflow)
      continue;
    // Sets overflow when magnitude * 10 + digit would exceed 18446744073709551615, the largest
    // std::uint64_t; for example 1844674407370955161 followed by 6 overflows, followed by 5 does
    // not.
    if (magnitude > 1844674407370955161ull || (magnitude == 1844674407370955161ull && digit > 5))
      overflow = true;
    else
      magnitude = magnitude * 10 + digit;
  }
  return p == first ? nullptr : p;
}

// Clamps to the int64 range, so an overflowing or huge magnitude lands far outside in_range and is
// rejected rather than wrapping; for example "99999999999999999999" becomes INT64_MAX.
std::int64_t to_signed(std::uint64_t magnitude, bool overflow, bool negative) {
  if (negative)
    return overflow || magnitude >= (1ull << 63) ? INT64_MIN : -std::int64_t(magnitude);
  return overflow || magnitude > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(magnitude);
}

// The range is symmetric, so "-2147483648" is rejected although it fits an int32.
bool in_range(std::int64_t v) { return v >= -2147483647 && v <= 2147483647; }

// Optional sign, digits right after it, range rule. nullptr when rejected.
const char *read_signed(const char *p, const char *end, std::int64_t &value) {
  bool negative = false;
  // Only one sign is taken, and digits must follow it at once: "+-5" and "- 7" both reach
  // read_magnitude with a non-digit and are rejected.
  if (p < end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  std::uint64_t magnitude;
  bool overflow;
  const char *stop = read_magnitude(p, end, magnitude, overflow);
  if (stop == nullptr)
    return nullptr;
  value = to_signed(magnitude, overflow, negative);
  return in_range(value) ? stop : nullptr;
}

bool ref_parse_int32_field(const char *start, const char *end, std::int32_t &out) {
  std::int64_t value;
  const char *p = skip_white_space(start, end);
  // Empty or all-white-space text is rejected here, before any sign or digit is read.
  if (p == end || (p = read_signed(p, end, value)) == nullptr)
    return false;
  // The narrowing keeps the value because read_signed has already checked it with in_range; out is
  // written before the trailing check, so it may change even when false is returned.
  out = std::int32_t(value);
  // Only white space may follow the digits: " 42 " is accepted, while "7 7" and "5x" are rejected.
  return skip_white_space(p, end) == end;
}

const char *ref_scan_int_prefix(const char *start, const char *end, std::int64_t &out) {
  const char *p = read_signed(skip_white_space(start, end), end, out);
  // A rejection returns start itself, not the position after leading white space; an acceptance
  // also swallows trailing white space.
  return p == nullptr ? start : skip_white_space(p, end);
}

void ref_parse_uint_field(const char *start, const char *end, std::int64_t &slot) {
  // An empty field leaves slot as it was; check_variant seeds both slots with 77 to catch any
  // write.
  if (start == end)
    return;
  std::uint64_t magnitude;
  bool overflow;
  // No leading white space and no sign are skipped, so " 7" and "+7" both fall to 4, as do "7x"
  // and values above 2147483647; "7 " gives 7.
  const char *p = read_magnitude(start, end, magnitude, overflow);
  if (p == nullptr) {
    slot = 4;
    return;
  }
  std::int64_t value = to_signed(magnitude, overflow, false);
  slot = value > 2147483647 || skip_white_space(p, end) != end ? 4 : value;
}

// fast_float with the library's options; an infinity that the text does not spell out is an
// overflow and fails.
template <class T> const char *convert(const char *p, const char *end, T &out) {
  fast_float::parse_options options{fast_float::chars_format::general, '.'};
  auto result = fast_float::from_chars_advanced(p, end, out, options);
  if (result.ec != std::errc())
    return nullptr;
  // An infinite result with no 'i' or 'I' in the consumed text, such as "1e400", counts as
  // overflow and fails; "inf" and "infinity" pass, and NaN never reaches this test because isinf
  // is false.
  if (std::isinf(out) && std::memchr(p, 'i', std::size_t(result.ptr - p)) == nullptr &&
      std::memchr(p, 'I', std::size_t(result.ptr - p)) == nullptr)
    return nullptr;
  return result.ptr;
}

// Steps over one '+'; nullptr when another sign follows it.
const char *skip_plus(const char *p, const char *end) {
  if (p < end && *p == '+') {
    // "++5" and "+-5" are rejected outright instead of being passed on with a sign still in front.
    if (p + 1 < end && (p[1] == '+' || p[1] == '-'))
      return nullptr;
    ++p;
  }
  return p;
}

const char *ref_scan_double(const char *start, const char *end, double &out) {
  // Only blanks are skipped before the number, so "\n7" is rejected and returns start; no trailing
  // text is skipped.
  const char *p = skip_plus(skip_blanks(start, end), end);
  const char *stop = p ? convert(p, end, out) : nullptr;
  return stop ? stop : start;
}

const char *ref_scan_float_bounded(const char *start, const char *end, float &out, float bound) {
  const char *p = skip_plus(skip_white_space(start, end), end);
  const char *stop = p ? convert(p, end, out) : nullptr;
  // The negated form also rejects NaN, since every comparison with NaN is false; with bound 0.0f
  // only a zero such as "-0" passes.
  if (stop == nullptr || !(std::fabs(out) <= bound))
    return start;
  return skip_white_space(stop, end);
}

const char *ref_scan_double_bounded(const char *start, const char *end, double &out, double bound) {
  const char *p = skip_white_space(start, end);
  // ref_scan_double returns its own argument on failure, so stop == p means rejection, and the
  // caller then gets the original start back.
  const char *stop = ref_scan_double(p, end, out);
  if (stop == p || !(std::fabs(out) <= bound))
    return start;
  return skip_white_space(stop, end);
}

const char *ref_scan_double_or_nan(const char *start, const char *end, double &out) {
  const char *q = skip_white_space(start, end);
  // One sign is stepped over only to find the letters; its sign never reaches the result, so
  // "-NaN" and "+nAn" give the same bits.
  const char *letters = q < end && (*q == '+' || *q == '-') ? q + 1 : q;
  if (end - letters >= 3 && (letters[0] | 0x20) == 'n' && (letters[1] | 0x20) == 'a' &&
      (letters[2] | 0x20) == 'n') {
    // This is the quiet NaN with the sign bit clear; "NaNx" matches and stops at the 'x'.
    const std::uint64_t bits = 0x7FF8000000000000ull;
    std::memcpy(&out, &bits, sizeof out);
    return skip_white_space(letters + 3, end);
  }
  const char *stop = ref_scan_double_bounded(q, end, out, 2147483647.0);
  // Maps the bounded scanner's rejection (its own start q) back to start, so leading white space
  // is never consumed on a failure.
  return stop == q ? start : stop;
}

bool ref_parse_double_field(const char *start, const char *end, double &out) {
  if (start == end)
    return false;
  const char *stop = ref_scan_double(start, end, out);
  // Rejects NaN, infinities and magnitudes above 2147483647, and lets only blanks follow, so "7\n"
  // fails here although it passes the float field.
  return stop != start && std::isfinite(out) && skip_blanks(stop, end) == end &&
         std::fabs(out) <= 2147483647.0;
}

bool ref_parse_float_field(const char *start, const char *end, float &out) {
  if (start == end)
    return false;
  const char *stop = ref_scan_float_bounded(start, end, out, 2147483648.0f);
  // ref_scan_float_bounded has already skipped white space after the number, so this test fails
  // only on other bytes.
  return stop != start && skip_blanks(stop, end) == end;
}

// ---- Checks --------------------------------------------------------------------------------

[[noreturn]] void fail(const char *variant, const char *parser, const char *what) {
  std::fprintf(stderr, "number_fuzzer: %s %s: %s\n", variant, parser, what);
  std::abort();
}

// Compares representations, so -0 and +0 differ, and a value must match to the last bit.
template <class T> bool same_bits(T a, T b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// The C library reads the accepted text to the same value (NaNs compare as NaNs).
template <class T>
void check_against_libc(const char *variant, const char *parser, const char *start,
                        const char *stop, T value) {
  // The copy adds the terminator that strtod needs, since the accepted text is not terminated and
  // the next byte may be unreadable; the scanners' trailing white space is trimmed so that strtod
  // can read to the end.
  std::string text(start, stop);
  while (!text.empty() && is_white_space(text.back()))
    text.pop_back();
  char *text_end = nullptr;
  T expected;
  if constexpr (sizeof(T) == sizeof(float))
    expected = std::strtof(text.c_str(), &text_end);
  else
    expected = std::strtod(text.c_str(), &text_end);
  if (text_end != text.c_str() + text.size())
    fail(variant, parser, "strtod does not read the whole accepted text");
  // A NaN only needs strtod to produce a NaN, since its payload may differ.
  if (std::isnan(value) ? !std::isnan(expected) : !same_bits(value, expected))
    fail(variant, parser, "value differs from strtod/strtof");
}

using Parsers = vesk::Implementation;

// The first input byte modulo 4 picks one; for example byte 5 gives index 1, the bound
// 2147483648.0f.
constexpr float float_bounds[] = {131072.0f, 2147483648.0f, 1.0f, 0.0f};

// A scanner's position and, when it accepted, its value, against the reference's.
template <class T>
void check_scan(const Parsers &v, const char *parser, const char *start, const char *got,
                T got_value, const char *want, T want_value) {
  if (got != want)
    fail(v.name, parser, "stopped at a different position");
  // Values are compared only on acceptance, since a rejecting scanner may leave anything in its
  // output.
  if (got != start && !same_bits(got_value, want_value))
    fail(v.name, parser, "accepted with a different value");
}

void check_variant(const Parsers &v, const char *start, const char *end, float bound) {
  TextSpan span{start, std::uint64_t(end - start)};
  {
    std::int32_t got = 0, want = 0;
    bool accepted = v.parse_int32_field(span, got);
    if (accepted != ref_parse_int32_field(start, end, want) || (accepted && got != want))
      fail(v.name, "parse_int32_field", "differs from the reference");
  }
  {
    std::int64_t got = 0, want = 0;
    check_scan(v, "scan_int_prefix", start, v.scan_int_prefix(start, end, got), got,
               ref_scan_int_prefix(start, end, want), want);
  }
  {
    // The same sentinel on both sides shows whether either parser wrote to an empty field.
    std::int64_t got = 77, want = 77;
    v.parse_uint_field(start, end, got);
    ref_parse_uint_field(start, end, want);
    if (got != want)
      fail(v.name, "parse_uint_field", "differs from the reference");
  }
  {
    double got = 0, want = 0;
    const char *stop = v.scan_double(start, end, got);
    check_scan(v, "scan_double", start, stop, got, ref_scan_double(start, end, want), want);
    // Only accepted text is read back with strtod; a rejection has no text to compare.
    if (stop != start)
      check_against_libc(v.name, "scan_double", start, stop, got);
  }
  {
    float got = 0, want = 0;
    const char *stop = v.scan_float_bounded(start, end, got, bound);
    check_scan(v, "scan_float_bounded", start, stop, got,
               ref_scan_float_bounded(start, end, want, bound), want);
    if (stop != start)
      check_against_libc(v.name, "scan_float_bounded", start, stop, got);
  }
  {
    double got = 0, want = 0;
    const char *stop = v.scan_double_bounded(start, end, got, 131072.0);
    check_scan(v, "scan_double_bounded", start, stop, got,
               ref_scan_double_bounded(start, end, want, 131072.0), want);
    if (stop != start)
      check_against_libc(v.name, "scan_double_bounded", start, stop, got);
  }
  {
    double got = 0, want = 0;
    check_scan(v, "scan_double_or_nan", start, v.scan_double_or_nan(start, end, got), got,
               ref_scan_double_or_nan(start, end, want), want);
  }
  {
    double got = 0, want = 0;
    bool accepted = v.parse_double_field(span, got);
    if (accepted != ref_parse_double_field(start, end, want) || (accepted && !same_bits(got, want)))
      fail(v.name, "parse_double_field", "differs from the reference");
  }
  {
    float got = 0, want = 0;
    bool accepted = v.parse_float_field(span, got);
    if (accepted != ref_parse_float_field(start, end, want) || (accepted && !same_bits(got, want)))
      fail(v.name, "parse_float_field", "differs from the reference");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static vesk::fuzz::GuardedArena arena;
  // An empty input has no bound byte and is skipped.
  if (size == 0)
    return 0;
  float bound = float_bounds[data[0] % (sizeof float_bounds / sizeof float_bounds[0])];
  std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
  const char *start = arena.place(text);
  // Every implementation sees the same placed bytes and the same bound.
  for (const Parsers *v : vesk::available_implementations())
    check_variant(*v, start, start + text.size(), bound);
  return 0;
}
