/*
 * Checks the three integer parsers of every available implementation: parse_int32_field judges a
 * whole field, scan_int_prefix reads an integer at the start of a line and returns where it
 * stopped, and parse_uint_field writes into a slot. Fixed tables pin down signs, white space,
 * leading zeros and the 32-bit limits, and each case runs through every implementation in a loop.
 * A parameterized test then feeds 200000 generated texts to each implementation and to the
 * reference and asserts that they agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "number/guarded_tail.h"
#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;
using NumberParsers = vesk::Implementation;

TextSpan span_of(const GuardedBuffer &buffer) { return {buffer.data(), buffer.size()}; }

// The accepted range is -2147483647..2147483647, and the wrap cases show that the overflow check
// must see every digit: 4294967338 cut to 32 bits gives 42, and 2^64 gives 0.
TEST(ParseInt32Field, AcceptsOneIntegerFramedByWhiteSpace) {
  struct Case {
    std::string text;
    bool accepted;
    std::int32_t value;
  } cases[] = {
      {"", false, 0},
      {"   ", false, 0},
      {" 42 ", true, 42},
      {"\t\r\n\v\f42\t\r\n\v\f", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {"0007", true, 7},
      {"1234567", true, 1234567},
      {"12345678", true, 12345678},
      {"000000000000000000000000000042", true, 42}, // leading zeros never overflow
      {"2147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      {"2147483648", false, 0},
      {"-2147483648", false, 0}, // the range is symmetric
      {std::string(30, '9'), false, 0},
      {"18446744073709551616", false, 0}, // 2^64 would wrap to 0
      {"-9223372036854775808", false, 0},
      {"4294967338", false, 0}, // 2^32 + 42 would wrap to 42
      {"7 7", false, 0},
      {"7x", false, 0},
      {"7.0", false, 0},
      {".5", false, 0},
      {"1e3", false, 0},
      {"7,", false, 0},
      {"+-7", false, 0},
      {"-+7", false, 0},
      {"--7", false, 0},
      {"- 7", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"\xC2\xA0"
       "5",
       false, 0}, // a no-break space is not white space
      {std::string("5\0", 2), false, 0},
      {"\xD9\xA5", false, 0}, // a non-ASCII digit is not a digit
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const Case &c : cases) {
      GuardedBuffer buffer(c.text);
      std::int32_t value = -99;
      bool accepted = parsers.parse_int32_field(span_of(buffer), value);
      EXPECT_EQ(accepted, c.accepted) << parsers.name << " '" << c.text << "'";
      if (c.accepted) {
        EXPECT_EQ(value, c.value) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// A success stops after the digits and after any white space right behind them, not at the next
// delimiter: in "12 ,34" the 12 and one space end at offset 3, and "0x10" stops after the 0, at
// offset 1.
TEST(ScanIntPrefix, StopsAfterTheWhiteSpaceThatFollowsTheNumber) {
  struct Case {
    const char *text;
    int stop; // offset of the returned position; 0 is failure
    std::int64_t value;
  } cases[] = {
      {"12 ,34", 3, 12},
      {",34", 0, 0},
      {"2147483648,1", 0, 0},
      {" -5\t,", 4, -5},
      {"7", 1, 7},
      {"+", 0, 0},
      {"", 0, 0},
      {"0x10", 1, 0},
      {"-2147483647,", 11, -2147483647},
      {"-2147483648,", 0, 0},
      {"+ 5", 0, 0},
      {"99999999999999999999,", 0, 0},
      {"  123456789 |", 12, 123456789},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const auto &c : cases) {
      GuardedBuffer buffer(c.text);
      std::int64_t value = -99;
      const char *stop = parsers.scan_int_prefix(buffer.data(), buffer.end(), value);
      EXPECT_EQ(stop - buffer.data(), c.stop) << parsers.name << " '" << c.text << "'";
      if (c.stop != 0) {
        EXPECT_EQ(value, c.value) << parsers.name << " '" << c.text << "'";
      }
    }
  }
}

// Only an empty field leaves the slot alone; any other rejected text, even a single space, writes
// 4. Accepted fields are bare digits up to 2147483647, with no sign and no leading blanks, but
// trailing white space such as "5\r" still gives 5.
TEST(ParseUintField, WritesTheValueOrFourAndLeavesAnEmptyFieldAlone) {
  struct Case {
    const char *text;
    std::int64_t expected; // the slot is preset to 77
  } cases[] = {
      {"", 77},
      {"5", 5},
      {"5 ", 5},
      {"5\r", 5},
      {" 5", 4},
      {"+5", 4},
      {"-5", 4},
      {"5x", 4},
      {"5 5", 4},
      {"2147483648", 4},
      {"2147483647", 2147483647},
      {"0", 0},
      {"00000000000000000000000012", 12},
      {"99999999999999999999999", 4},
      {" ", 4},
  };
  for (const NumberParsers *implementation : vesk::available_implementations()) {
    const NumberParsers &parsers = *implementation;
    for (const auto &c : cases) {
      GuardedBuffer buffer(c.text);
      // Presetting 77 tells an untouched slot apart from every value the cases expect.
      std::int64_t slot = 77;
      parsers.parse_uint_field(buffer.data(), buffer.end(), slot);
      EXPECT_EQ(slot, c.expected) << parsers.name << " '" << c.text << "'";
    }
  }
}

// Generated fields, placed against the guard page: every implementation agrees with the generic
// one on flag, value and position, for the whole field and for the same text followed by more of
// a line.
class IntegerParsers : public vesk::test::EveryImplementation {};

TEST_P(IntegerParsers, AgreeWithTheGenericImplementationOnGeneratedFields) {
  // Zero and nine each appear four times, so runs of leading zeros and values near the 32-bit
  // limit come up often.
  const std::string alphabet = "0123456789000999+- \t\r\n,x.";
  std::mt19937_64 random(20261214);
  vesk::test::GuardedTail tail;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    std::size_t length = random() % 24;
    for (std::size_t k = 0; k < length; ++k)
      text += alphabet[random() % alphabet.size()];
    // Odd rounds follow the text with more of a line, so scan_int_prefix must stop before the
    // comma, while the whole-field parsers see the comma as part of their field.
    if (i % 2 == 1)
      text += ",1234567890123";
    // The placed text ends just before the unreadable page, so reading even one byte past end
    // faults instead of passing quietly.
    std::string_view placed = tail.place(text);
    const char *begin = placed.data(), *end = begin + placed.size();
    TextSpan span{begin, placed.size()};

    std::int32_t int32_fast = 0, int32_plain = 0;
    bool accepted_fast = impl().parse_int32_field(span, int32_fast);
    ASSERT_EQ(accepted_fast, reference().parse_int32_field(span, int32_plain)) << text;
    if (accepted_fast) {
      ASSERT_EQ(int32_fast, int32_plain) << text;
    }

    std::int64_t prefix_fast = 0, prefix_plain = 0;
    const char *stop_fast = impl().scan_int_prefix(begin, end, prefix_fast);
    ASSERT_EQ(stop_fast, reference().scan_int_prefix(begin, end, prefix_plain)) << text;
    if (stop_fast != begin) {
      ASSERT_EQ(prefix_fast, prefix_plain) << text;
    }

    // Both slots start at 77, so whether an implementation writes on an empty field is compared
    // too.
    std::int64_t slot_fast = 77, slot_plain = 77;
    impl().parse_uint_field(begin, end, slot_fast);
    reference().parse_uint_field(begin, end, slot_plain);
    ASSERT_EQ(slot_fast, slot_plain) << text;
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(IntegerParsers);

} // namespace
