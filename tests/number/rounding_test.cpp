// Correct rounding, shown against the C library's correctly rounded strtod and strtof on a
// million generated texts of every shape the fields meet, and exactness of the fast paths on
// every integer of up to seven digits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number/guarded_tail.h"
#include "number/short_decimal.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedTail;
using NumberParsers = vesk::Implementation;

template <class T> std::uint64_t bits_of(T value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

// Texts of the shapes the format meets, and the hard cases of decimal-to-binary rounding.
class NumberTextGenerator {
public:
  explicit NumberTextGenerator(std::uint64_t seed) : random_(seed) {}

  std::string next() {
    std::string text;
    switch (below(16)) {
    case 0:
    case 1:
      text = sign() + digits(1 + below(8)); // short integers
      break;
    case 2:
    case 3:
    case 4:
      text = sign() + decimal(25); // decimals up to 25 digits
      break;
    case 5:
      text = sign() + std::string(1 + below(12), '0') + decimal(20); // leading zeros
      break;
    case 6:
      text = sign() + "0." + std::string(below(20), '0') + digits(1 + below(18));
      break;
    case 7:
    case 8:
      text = sign() + decimal(20) + exponent(-350, 330); // exponents of every size
      break;
    case 9:
      text = sign() + decimal(12) + exponent(-50, 45); // around float's range
      break;
    case 10:
      text = sign() + (below(2) ? point_then(digits(1 + below(10))) : digits(1 + below(10)) + ".");
      break;
    case 11:
      text = sign() + digits(1 + below(20)) + exponent(-345, -300); // subnormals and below
      break;
    case 12:
      text = sign() + "1.797693134862315" + digits(below(6)) + "e308"; // near overflow
      break;
    case 13:
      text = below(3) == 0 ? double_midpoint()
             : below(2)    ? float_midpoint()
                           : short_float_midpoint();
      break;
    case 14:
      text = sign() + digits(15 + below(4)) + (below(2) ? "" : point_then(digits(below(4))));
      break;
    default:
      text = std::string(below(3), below(2) ? ' ' : '\t') + sign() + decimal(20) +
             (below(2) ? exponent(-40, 40) : "");
      break;
    }
    return text + tail_garbage();
  }

private:
  std::uint64_t below(std::uint64_t n) { return random_() % n; }

  std::string sign() {
    std::uint64_t r = below(8);
    return r == 0 ? "-" : r == 1 ? "+" : "";
  }

  // "." followed by the digits. Appended rather than `"." + digits`, which GCC 12 at -O3
  // misreads as an overlapping copy.
  static std::string point_then(const std::string &digits) {
    std::string text = ".";
    text += digits;
    return text;
  }

  std::string digits(std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i)
      text += static_cast<char>('0' + below(10));
    return text;
  }

  // Up to max_digits digits in all, with the point anywhere (or nowhere).
  std::string decimal(std::uint64_t max_digits) {
    std::uint64_t count = 1 + below(max_digits);
    std::string all = digits(count);
    std::uint64_t point = below(count + 2);
    if (point > count)
      return all;
    std::string text = all.substr(0, point); // appended, not inserted: see point_then
    text += '.';
    text.append(all, point);
    return text == "." ? "0" : text;
  }

  std::string exponent(int low, int high) {
    int value = low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
    std::string text = below(2) ? "e" : "E";
    if (value >= 0 && below(2))
      text += "+";
    return text + std::to_string(value);
  }

  std::string tail_garbage() {
    static const char *const tails[] = {"x", ",", " ", "e", "e+", "E-", ".", "5.5", "e+x", "|"};
    return below(4) == 0 ? tails[below(std::size(tails))] : "";
  }

  // The exact decimal midpoint between two adjacent doubles, or a text just beside it. The
  // long double holds the midpoint exactly, and the C library prints it exactly.
  std::string double_midpoint() {
    std::uint64_t bits = random_() & 0x7FEFFFFFFFFFFFFF; // positive and finite
    double low;
    std::memcpy(&low, &bits, 8);
    long double mid =
        (static_cast<long double>(low) + static_cast<long double>(std::nextafter(low, INFINITY))) /
        2;
    char buffer[900];
    std::snprintf(buffer, sizeof buffer, "%.780Le", mid);
    return near_text(buffer);
  }

  std::string float_midpoint() {
    std::uint32_t bits = static_cast<std::uint32_t>(random_()) & 0x7F7FFFFF;
    float low;
    std::memcpy(&low, &bits, 4);
    double mid =
        (static_cast<double>(low) + static_cast<double>(std::nextafter(low, INFINITY))) / 2;
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "%.160e", mid);
    return near_text(buffer);
  }

  // A float midpoint between 10^-3 and 10^7, in plain decimals rounded to 14 to 18 significant
  // digits: a short text whose nearest double is often the midpoint itself.
  std::string short_float_midpoint() {
    std::uint32_t exponent = 117 + static_cast<std::uint32_t>(below(34)); // 2^-10 .. 2^23
    std::uint32_t bits = exponent << 23 | static_cast<std::uint32_t>(random_() & 0x7FFFFF);
    float low;
    std::memcpy(&low, &bits, 4);
    double mid =
        (static_cast<double>(low) + static_cast<double>(std::nextafter(low, INFINITY))) / 2;
    int integer_digits = mid < 1 ? 0 : static_cast<int>(std::floor(std::log10(mid))) + 1;
    int leading_zeros = mid < 1 ? -static_cast<int>(std::floor(std::log10(mid))) - 1 : 0;
    int decimals = 14 + static_cast<int>(below(5)) - integer_digits + leading_zeros;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, mid);
    return sign() + buffer;
  }

  // From an exact printed value: the value itself, a hair above it, or a truncation of it.
  std::string near_text(const char *printed) {
    std::string text = printed;
    std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e), power = text.substr(e);
    while (mantissa.back() == '0')
      mantissa.pop_back();
    switch (below(3)) {
    case 0:
      break;
    case 1:
      mantissa += below(2) ? "1" : "000000000000000000000001";
      break;
    default:
      mantissa.resize(std::min<std::size_t>(mantissa.size(), 12 + below(20)));
      break;
    }
    return mantissa + power;
  }

  std::mt19937_64 random_;
};

struct Expected {
  bool ok;
  std::ptrdiff_t stop;
  std::uint64_t bits;
};

// What the fields expect of a text, from the C library: its value and end, except that an
// overflow (ERANGE with an infinite result) fails. Underflow keeps strtod's zero or subnormal.
template <class T> Expected reference(const std::string &text) {
  errno = 0;
  char *stop = nullptr;
  T value;
  if constexpr (sizeof(T) == 4)
    value = std::strtof(text.c_str(), &stop);
  else
    value = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str() || (errno == ERANGE && std::isinf(value)))
    return {false, 0, 0};
  return {true, stop - text.c_str(), bits_of(value)};
}

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string describe(const std::string &text, const char *parser, const NumberParsers &parsers) {
  return std::string(parsers.name) + "::" + parser + " on '" + text + "'";
}

void check_double(const NumberParsers &parsers, std::string_view placed, const std::string &text,
                  const Expected &expected) {
  double value = 0;
  const char *stop = parsers.scan_double(placed.data(), placed.data() + placed.size(), value);
  std::ptrdiff_t length = stop - placed.data();
  ASSERT_EQ(length, expected.ok ? expected.stop : 0) << describe(text, "scan_double", parsers);
  if (expected.ok) {
    ASSERT_EQ(bits_of(value), expected.bits) << describe(text, "scan_double", parsers);
  }
}

// With an infinite bound, scan_float_bounded is strtof plus the white space after the number.
void check_float(const NumberParsers &parsers, std::string_view placed, const std::string &text,
                 Expected expected) {
  if (expected.ok) {
    while (static_cast<std::size_t>(expected.stop) < text.size() &&
           is_white_space(text[static_cast<std::size_t>(expected.stop)]))
      ++expected.stop;
  }
  float value = 0;
  const char *stop = parsers.scan_float_bounded(placed.data(), placed.data() + placed.size(), value,
                                                std::numeric_limits<float>::infinity());
  std::ptrdiff_t length = stop - placed.data();
  ASSERT_EQ(length, expected.ok ? expected.stop : 0)
      << describe(text, "scan_float_bounded", parsers);
  if (expected.ok) {
    ASSERT_EQ(bits_of(value), expected.bits) << describe(text, "scan_float_bounded", parsers);
  }
}

TEST(Rounding, MatchesTheCorrectlyRoundedReferenceOnAMillionTexts) {
  NumberTextGenerator generator(0x5EED);
  GuardedTail tail;
  for (int i = 0; i < 1000000; ++i) {
    std::string text = generator.next();
    // Every other text sits inside a longer line, where the fast paths load whole words.
    std::string line = i % 2 == 0 ? text : text + ",123456789012345,";
    Expected as_double = reference<double>(line);
    Expected as_float = reference<float>(line);
    std::string_view placed = tail.place(line);
    for (const NumberParsers *parsers : vesk::available_implementations()) {
      check_double(*parsers, placed, line, as_double);
      check_float(*parsers, placed, line, as_float);
      if (HasFatalFailure())
        return;
    }
  }
}

// Writes the decimal text of value with exactly width digits (leading zeros) into text.
void write_digits(char *text, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10)
    text[i] = static_cast<char>('0' + value % 10);
}

// Every integer of one to seven digits, leading zeros included, every third one negative, at
// the end of the buffer (read byte by byte) and inside a line (read as words): the fast paths take
// each one (they do not decline) and give it exactly, and so do the scanners of every
// implementation.
TEST(Rounding, EveryIntegerOfUpToSevenDigitsTakesTheFastPathsExactly) {
  GuardedTail tail;
  char text[24];
  for (int width = 1; width <= 7; ++width) {
    std::uint32_t limit = 1;
    for (int i = 0; i < width; ++i)
      limit *= 10;
    for (std::uint32_t n = 0; n < limit; ++n) {
      bool negative = n % 3 == 0;
      text[0] = '-';
      write_digits(text + 1, n, width);
      std::memcpy(text + width + 1, ",12345678", 9); // enough for the word-wide reads
      std::size_t length = static_cast<std::size_t>(width) + 1;
      std::string_view numbers[] = {{text + !negative, length - !negative},
                                    {text + !negative, length + 9 - !negative}};
      double exact = negative ? -static_cast<double>(n) : static_cast<double>(n);
      for (std::uint32_t place = 0; place < 2; ++place) {
        std::string_view number = numbers[place];
        std::string_view placed = tail.place(number);
        const char *begin = placed.data(), *end = begin + placed.size();
        const char *number_end = begin + length - !negative;
        double d = 0;
        float f = 0;
        ASSERT_EQ(vesk::generic::scan_short_decimal(begin, end, d), number_end) << number;
        ASSERT_EQ(bits_of(d), bits_of(exact)) << number;
        ASSERT_EQ(vesk::generic::scan_short_decimal_float(begin, end, f), number_end) << number;
        ASSERT_EQ(bits_of(f), bits_of(static_cast<float>(exact))) << number;
        if (place != n % 2)
          continue; // the public scanners take each number in one of the two places
        for (const NumberParsers *parsers : vesk::available_implementations()) {
          ASSERT_EQ(parsers->scan_double(begin, end, d), number_end) << number;
          ASSERT_EQ(bits_of(d), bits_of(exact)) << number;
          ASSERT_EQ(parsers->scan_float_bounded(begin, end, f, 1e7f), number_end) << number;
          ASSERT_EQ(bits_of(f), bits_of(static_cast<float>(exact))) << number;
        }
      }
    }
  }
}

} // namespace
