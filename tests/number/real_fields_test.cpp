/*
 * Checks the real-number scanners and field parsers of every available implementation, first
 * against fixed tables and then against the reference on generated texts. Scanners return the
 * position after what they read, or the start on failure; field parsers accept or reject a whole
 * field. Results are compared by bit pattern through bits_of and same_value, so the sign of a zero
 * counts and any NaN matches an expected NaN. Each table test loops over all implementations,
 * while the generated test is parameterized per implementation and places each text against
 * GuardedTail's guard page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number/guarded_tail.h"
#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;
using NumberParsers = vesk::Implementation;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// The tables write -1 for failure, and the loops turn it into offset 0, where the start returned
// by a failing scanner lies.
constexpr int fails = -1; // a stop offset that means "returns the start"

// Copies the value's object representation into an unsigned integer of the same width: 4 bytes for
// float, 8 otherwise. Unlike ==, this tells -0.0 from 0.0, and two NaNs compare equal when their
// bits match.
template <class T> std::uint64_t bits_of(T value) {
  if constexpr (sizeof(T) == 4) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
  } else {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
  }
}

// Bit-identical, except that any NaN matches an expected NaN (the sign of a NaN from
// fast_float is its own business; the callers reject NaN).
template <class T> bool same_value(T actual, T expected) {
  // A NaN expectation is checked only with isnan, since NaN == NaN is false; every other
  // expectation must match bit for bit, so 0.0 where -0.0 is expected fails.
  return std::isnan(expected) ? std::isnan(actual) : bits_of(actual) == bits_of(expected);
}

struct DoubleCase {
  const char *text;
  int stop;
  double value;
};

// Leading spaces and tabs are skipped but a newline is not, and nothing after the number is
// consumed. An exponent is taken only when digits follow it, so "1e+" stops at 1. Ties round to
// even: 9007199254740993 (2^53 + 1) gives 2^53, and 9007199254740995 gives 2^53 + 4. Underflow
// keeps its sign as a zero while overflow fails, so infinity comes only from the letters, and a
// zero mantissa ignores a huge exponent.
TEST(ScanDouble, ReadsTheNumberAtTheStartAndStopsRightAfterIt) {
  const DoubleCase cases[] = {
      {"1.5", 3, 1.5},
      {"-0", 2, -0.0},
      {"-0.000", 6, -0.0},
      {".5", 2, 0.5},
      {"-.5", 3, -0.5},
      {"+.5", 3, 0.5},
      {"5.", 2, 5.0},
      {"5.,", 2, 5.0},
      {"+5", 2, 5.0},
      {"+-5", fails, 0},
      {"++5", fails, 0},
      {"+ 5", fails, 0},
      {"-+5", fails, 0},
      {"+", fails, 0},
      {"-", fails, 0},
      {".", fails, 0},
      {"-.", fails, 0},
      {"", fails, 0},
      {"e5", fails, 0},
      {"  7", 3, 7.0},
      {"\t 7", 3, 7.0},
      {" +7", 3, 7.0},
      {"\n7", fails, 0}, // only blanks before the number
      {"7 ", 1, 7.0},    // nothing after it
      {"5x", 1, 5.0},
      {"1,5", 1, 1.0},
      {"1.5.5", 3, 1.5},
      {"0.1", 3, 0.1},
      {"12345678.12345678", 17, 12345678.12345678},
      {"123456789012345678", 18, 123456789012345678.0},
      {"1234567890123456789", 19, 1234567890123456789.0},
      {"0000000000000000001", 19, 1.0},
      {"0.000000000000000001", 20, 1e-18},
      {"9007199254740992", 16, 9007199254740992.0},
      {"9007199254740993", 16, 9007199254740992.0},
      {"9007199254740995", 16, 9007199254740996.0},
      {"1e3", 3, 1000.0},
      {"1E3", 3, 1000.0},
      {"5.e3", 4, 5000.0},
      {"1e", 1, 1.0},
      {"1e+", 1, 1.0},
      {"1.5E-x", 3, 1.5},
      {"1e-400", 6, 0.0},
      {"-1e-400", 7, -0.0},
      {"2e-324", 6, 0.0},
      {"4.9e-324", 8, 4.9e-324},
      {"1e400", fails, 0},
      {"-1e400", fails, 0},
      {"1.7976931348623157e308", 22, 1.7976931348623157e308},
      {"1.7976931348623159e308", fails, 0}, // rounds up to infinity
      {"1e99999999999", fails, 0},
      {"0e99999999999", 13, 0.0},
      {"inf", 3, inf},
      {"-Infinity", 9, -inf},
      {"infinit", 3, inf},
      {"nan", 3, nan_value},
      {"NaN,", 3, nan_value},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const DoubleCase &c : cases) {
      GuardedBuffer buffer(c.text);
      double value = 0;
      const char *stop = parsers.scan_double(buffer.data(), buffer.end(), value);
      // A failing scan must return exactly its start.
      int expected_stop = c.stop == fails ? 0 : c.stop;
      EXPECT_EQ(stop - buffer.data(), expected_stop) << parsers.name << " '" << c.text << "'";
      if (c.stop != fails) {
        EXPECT_TRUE(same_value(value, c.value))
            << parsers.name << " '" << c.text << "' gave " << value;
      }
    }
  }
}

struct FloatCase {
  const char *text;
  float bound;
  int stop;
  float value;
};

// Unlike scan_double, the white space around the number includes CR and LF and is consumed on both
// sides, so "\n7\r\n," stops at 4. Magnitudes above the bound fail. A conversion through double
// would turn both 0.50000002980232... texts into the tie and round both to 0.5, so those two cases
// pass only when the text is rounded straight to float.
TEST(ScanFloatBounded, ReadsAFloatWithinTheBoundAndTheWhiteSpaceAroundIt) {
  const FloatCase cases[] = {
      {"131072", 131072.0f, 6, 131072.0f},
      {"-131072", 131072.0f, 7, -131072.0f},
      {"131072.0", 131072.0f, 8, 131072.0f},
      {"131073", 131072.0f, fails, 0},
      {"131072.01", 131072.0f, fails, 0},
      {"99999999", 131072.0f, fails, 0},
      {"123456789", 131072.0f, fails, 0},
      {" 12 ", 131072.0f, 4, 12.0f},
      {"\n7\r\n,", 131072.0f, 4, 7.0f},
      {"12.5 ,", 131072.0f, 5, 12.5f},
      {"12x", 131072.0f, 2, 12.0f},
      {"12e", 131072.0f, 2, 12.0f},
      {"12e1", 131072.0f, 4, 120.0f},
      {"-0", 131072.0f, 2, -0.0f},
      {"+5", 131072.0f, 2, 5.0f},
      {" +5", 131072.0f, 3, 5.0f},
      {"+-5", 131072.0f, fails, 0},
      {"++5", 131072.0f, fails, 0},
      {"+", 131072.0f, fails, 0},
      {"-", 131072.0f, fails, 0},
      {"", 131072.0f, fails, 0},
      {"   ", 131072.0f, fails, 0},
      {"1e-50", 131072.0f, 5, 0.0f},
      {"-1e-50", 131072.0f, 6, -0.0f},
      {"1e50", 131072.0f, fails, 0},
      {"1e50", std::numeric_limits<float>::infinity(), fails,
       0}, // overflow fails whatever the bound
      {"nan", 131072.0f, fails, 0},
      {"inf", 131072.0f, fails, 0},
      {"0.1", 131072.0f, 3, 0.1f},
      {".5", 131072.0f, 2, 0.5f},
      {"16777217", 2147483648.0f, 8, 16777216.0f},
      {"16777219", 2147483648.0f, 8, 16777220.0f},
      {"123456789", 2147483648.0f, 9, 123456792.0f},
      {"2147483648", 2147483648.0f, 10, 2147483648.0f},
      {"2147483904", 2147483648.0f, fails, 0},
      {"00000001", 2147483648.0f, 8, 1.0f},
      {"16777217.0", 2147483648.0f, 10, 16777216.0f},
      {"16777217.000001", 2147483648.0f, 15, 16777218.0f},
      // the nearest double of these is the float midpoint 0.5 + 2^-25 itself, though the
      // texts lie on either side of it
      {"0.5000000298023224", 2147483648.0f, 18, 0.500000059604644775390625f},
      {"0.5000000298023223", 2147483648.0f, 18, 0.5f},
      {"333.333333333333", 2147483648.0f, 16, 333.333333333333f},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const FloatCase &c : cases) {
      GuardedBuffer buffer(c.text);
      float value = 0;
      // Each case supplies its bound. Above 2^24 floats are 2 apart, so 16777217 ties to 16777216
      // and 16777219 ties to 16777220, both to even.
      const char *stop = parsers.scan_float_bounded(buffer.data(), buffer.end(), value, c.bound);
      int expected_stop = c.stop == fails ? 0 : c.stop;
      EXPECT_EQ(stop - buffer.data(), expected_stop) << parsers.name << " '" << c.text << "'";
      if (c.stop != fails) {
        EXPECT_TRUE(same_value(value, c.value))
            << parsers.name << " '" << c.text << "' gave " << value;
      }
    }
  }
}

// Follows the same white-space rules as the float scanner, with a fixed bound of 131072: NaN,
// infinities and overflow fail, while underflow to zero passes.
TEST(ScanDoubleBounded, RejectsNaNAndMagnitudesAboveTheBound) {
  const DoubleCase cases[] = {
      {" 131072 ", 8, 131072.0}, {"-131072", 7, -131072.0},
      {"131072.5", fails, 0},    {"  -3.25\t,", 8, -3.25},
      {"\n5\r\n", 4, 5.0},       {"nan", fails, 0},
      {"-inf", fails, 0},        {"1e400", fails, 0},
      {"1e-400 ", 7, 0.0},       {"", fails, 0},
      {"x", fails, 0},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const DoubleCase &c : cases) {
      GuardedBuffer buffer(c.text);
      double value = 0;
      const char *stop = parsers.scan_double_bounded(buffer.data(), buffer.end(), value, 131072.0);
      int expected_stop = c.stop == fails ? 0 : c.stop;
      EXPECT_EQ(stop - buffer.data(), expected_stop) << parsers.name << " '" << c.text << "'";
      if (c.stop != fails) {
        EXPECT_TRUE(same_value(value, c.value)) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// The letters nan are accepted in any case, with one optional sign, and the scan stops before
// "(123)". "-NaN" must also give the positive quiet NaN. Numbers stay within ±2147483647, so
// 2147483648 fails, and inf fails as well.
TEST(ScanDoubleOrNaN, GivesThePositiveQuietNaNForTheLettersNan) {
  constexpr std::uint64_t positive_quiet_nan = 0x7FF8000000000000;
  struct Case {
    const char *text;
    int stop;
    bool nan;
    double value;
  } cases[] = {
      {"NaN", 3, true, 0},
      {"nan", 3, true, 0},
      {"-NaN", 4, true, 0},
      {"+nAn", 4, true, 0},
      {" nan  ,", 6, true, 0},
      {"NaNx", 3, true, 0},
      {"nan(123)", 3, true, 0},
      {"na", fails, false, 0},
      {"2147483647", 10, false, 2147483647.0},
      {"-2147483647.0 ", 14, false, -2147483647.0},
      {"2147483648", fails, false, 0},
      {"inf", fails, false, 0},
      {"--nan", fails, false, 0},
      {"\t1.25\r", 6, false, 1.25},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const auto &c : cases) {
      GuardedBuffer buffer(c.text);
      double value = 0;
      const char *stop = parsers.scan_double_or_nan(buffer.data(), buffer.end(), value);
      int expected_stop = c.stop == fails ? 0 : c.stop;
      EXPECT_EQ(stop - buffer.data(), expected_stop) << parsers.name << " '" << c.text << "'";
      if (c.stop == fails)
        continue;
      if (c.nan) {
        // Compared by exact bits, since same_value would accept a NaN of either sign.
        EXPECT_EQ(bits_of(value), positive_quiet_nan) << parsers.name << " '" << c.text << "'";
      } else {
        EXPECT_TRUE(same_value(value, c.value)) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// Spaces and tabs may follow the number but CR may not, unlike the float field. The limit is
// ±2147483647, fractions included, so 2147483647.5 fails, and underflow to a zero passes.
TEST(ParseDoubleField, AcceptsAFiniteNumberWithinTheInt32RangeAndBlanksAfterIt) {
  struct Case {
    const char *text;
    bool accepted;
    double value;
  } cases[] = {
      {"1.5  ", true, 1.5},
      {"1.5\t", true, 1.5},
      {" 1.5", true, 1.5},
      {"1.5\r", false, 0},
      {"1.5x", false, 0},
      {"1.5 2", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"1e400", false, 0},
      {"2147483648", false, 0},
      {"-2147483648", false, 0},
      {"2147483647.5", false, 0},
      {"-2147483647", true, -2147483647.0},
      {"", false, 0},
      {"1e-400", true, 0.0},
      {"-0", true, -0.0},
      {"0.1", true, 0.1},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const auto &c : cases) {
      GuardedBuffer buffer(c.text);
      double value = 0;
      bool accepted = parsers.parse_double_field({buffer.data(), buffer.size()}, value);
      EXPECT_EQ(accepted, c.accepted) << parsers.name << " '" << c.text << "'";
      if (c.accepted) {
        EXPECT_TRUE(same_value(value, c.value)) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// Values up to 2^31 pass: 2147483647 becomes the float 2147483648 and is accepted, while
// 2147483904, the next float above 2^31, fails. Surrounding CR and LF are allowed.
TEST(ParseFloatField, AcceptsOneFloatUpTo2Pow31) {
  struct Case {
    const char *text;
    bool accepted;
    float value;
  } cases[] = {
      {"4.2", true, 4.2f},
      {" 4.2 \t", true, 4.2f},
      {"\n4\r", true, 4.0f},
      {"2147483648", true, 2147483648.0f},
      {"-2147483648", true, -2147483648.0f},
      {"2147483647", true, 2147483648.0f},
      {"2147483904", false, 0},
      {"4 4", false, 0},
      {"4,", false, 0},
      {"", false, 0},
      {"nan", false, 0},
      {"-inf", false, 0},
      {"1e39", false, 0},
      {"1e-46", true, 0.0f},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const auto &c : cases) {
      GuardedBuffer buffer(c.text);
      float value = 0;
      bool accepted = parsers.parse_float_field({buffer.data(), buffer.size()}, value);
      EXPECT_EQ(accepted, c.accepted) << parsers.name << " '" << c.text << "'";
      if (c.accepted) {
        EXPECT_TRUE(same_value(value, c.value)) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// Random texts over the bytes that matter to the real-number scanners, at the end of the
// buffer and inside a longer line: every implementation gives the generic one's positions and
// bits.
class RealParsers : public vesk::test::EveryImplementation {};

TEST_P(RealParsers, AgreeWithTheGenericImplementationOnGeneratedTexts) {
  // Digits fill most of the alphabet. Beside them are signs, dots, exponent letters, blanks and
  // the letters of nan and inf in both cases, so partial words and partial exponents turn up.
  const std::string alphabet = "0123456789012345678901234567890123456789..--++eE \t\r\n,xnaifNIA";
  std::mt19937_64 random(77);
  vesk::test::GuardedTail tail;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    std::size_t length = random() % 28;
    for (std::size_t k = 0; k < length; ++k)
      text += alphabet[random() % alphabet.size()];
    // Odd rounds put the text inside a longer line, so scanners must stop before the comma, while
    // the field parsers see it as part of their field.
    if (i % 2 == 1)
      text += ",12345678.5,";
    std::string_view placed = tail.place(text);
    const char *begin = placed.data(), *end = begin + placed.size();
    TextSpan span{begin, placed.size()};

    // Runs one scanner on the implementation and on the reference. The stops must match, and on
    // success the values must match bit for bit, so unlike same_value the sign of a NaN counts
    // here.
    auto same = [&](auto scan) {
      auto [stop_fast, value_fast] = scan(impl());
      auto [stop_plain, value_plain] = scan(reference());
      bool agree = stop_fast == stop_plain;
      if (agree && stop_fast != begin) {
        agree = bits_of(value_fast) == bits_of(value_plain);
      }
      return agree;
    };
    // Turns a field parser's flag into a stop, end for accepted and begin for rejected, so same
    // compares the value only when the parser accepted.
    auto accepted = [&](bool ok) { return ok ? end : begin; };
    // The && chain stops at the first scanner that disagrees, and the message names only the text.
    bool agree = same([&](const NumberParsers &p) {
                   double v = 0;
                   return std::pair{p.scan_double(begin, end, v), v};
                 }) &&
                 same([&](const NumberParsers &p) {
                   float v = 0;
                   return std::pair{p.scan_float_bounded(begin, end, v, 131072.0f), v};
                 }) &&
                 same([&](const NumberParsers &p) {
                   double v = 0;
                   return std::pair{p.scan_double_bounded(begin, end, v, 131072.0), v};
                 }) &&
                 same([&](const NumberParsers &p) {
                   double v = 0;
                   return std::pair{p.scan_double_or_nan(begin, end, v), v};
                 }) &&
                 same([&](const NumberParsers &p) {
                   double v = 0;
                   return std::pair{accepted(p.parse_double_field(span, v)), v};
                 }) &&
                 same([&](const NumberParsers &p) {
                   float v = 0;
                   return std::pair{accepted(p.parse_float_field(span, v)), v};
                 });
    ASSERT_TRUE(agree) << "'" << text << "'";
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(RealParsers);

} // namespace
