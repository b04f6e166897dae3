// The short decimal of a known layout (the readers that found its digits from byte masks)
// against the byte-by-byte short-decimal reader and the general converter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "number/decimal_conversion.h"
#include "number/guarded_tail.h"
#include "number/short_decimal.h"

namespace {

using vesk::generic::DecimalLayout;
using vesk::generic::ShortDecimal;
using vesk::test::GuardedTail;

// The layout of text found the plain way: '-', digits, '.', digits.
DecimalLayout layout_of(std::string_view text) {
  DecimalLayout layout{0, 0, false, !text.empty() && text[0] == '-'};
  for (std::size_t i = layout.negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] == '.')
      layout.has_point = true;
    else if (layout.has_point)
      ++layout.fraction_digits;
    else
      ++layout.integer_digits;
  }
  return layout;
}

template <class T> std::uint64_t bits_of(T value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

// Reads text placed at the end of the buffer and, separately, followed by digits that must not
// count: the layout reader takes exactly what read_short_decimal takes, with the same value, and
// declines exactly where it declines (or where a part is longer than 16 digits); double and float
// agree with the general converter.
void expect_same_as_plain(GuardedTail &tail, std::string_view text) {
  for (std::string_view tail_text : {"", "987654321987654321"}) {
    std::string full = std::string(text) + std::string(tail_text);
    std::string_view placed = tail.place(full);
    const char *begin = placed.data(), *end = begin + placed.size();
    DecimalLayout layout = layout_of(text);
    ShortDecimal got = vesk::generic::short_decimal_of_layout(begin, layout, end);
    ShortDecimal want = vesk::generic::read_short_decimal(begin, begin + text.size());
    bool too_long = layout.integer_digits > 16 || layout.fraction_digits > 16;
    if (want.end == nullptr || too_long) {
      EXPECT_EQ(got.end, nullptr) << text;
      continue;
    }
    ASSERT_EQ(got.end, begin + text.size()) << text;
    EXPECT_EQ(got.mantissa, want.mantissa) << text;
    EXPECT_EQ(got.fraction_digits, want.fraction_digits) << text;
    EXPECT_EQ(got.negative, want.negative) << text;
    double general = 0;
    ASSERT_NE(vesk::generic::convert_decimal(begin, begin + text.size(), general), nullptr) << text;
    EXPECT_EQ(bits_of(vesk::generic::short_decimal_value(got)), bits_of(general)) << text;
    float f = 0, general_f = 0;
    if (vesk::generic::short_decimal_to_float(got, f)) {
      ASSERT_NE(vesk::generic::convert_decimal(begin, begin + text.size(), general_f), nullptr);
      EXPECT_EQ(bits_of(f), bits_of(general_f)) << text;
    }
  }
}

TEST(ShortDecimalOfLayout, BoundariesMatchThePlainReader) {
  const char *cases[] = {
      "0",
      "7",
      "-0",
      "-7",
      "5.",
      "-5.",
      ".5",
      "-.5",
      "0.1",
      "57.1520241458791",
      "425.775775537569",
      "12345678",
      "123456789",
      "1234567812345678",  // 8, 9 and 16 digits
      "12345678123456781", // 17 integer digits
      "0.1234567812345678",
      "0.12345678123456781", // 16 and 17 fraction
      "123456789.123456789",
      "1234567891.23456789", // 18 and 19 in all
      "9007199254740992",
      "9007199254740993",
      "900719925474099.2", // 2^53, 2^53 + 1
      "-9007199254740992",
      "0.000000000000000001",
      "131072",
      "131072.5",
      "16777217",
      "0.30000000000000004",
      "1.00000005960464477539",
  };
  GuardedTail tail;
  for (const char *text : cases)
    expect_same_as_plain(tail, text);
}

// Random decimals of every part length up to 18 digits, signs and points included.
TEST(ShortDecimalOfLayout, RandomDecimalsMatchThePlainReader) {
  std::mt19937_64 rng(11);
  GuardedTail tail;
  for (int i = 0; i < 200000; ++i) {
    std::string text = rng() % 4 == 0 ? "-" : "";
    unsigned integer_digits = static_cast<unsigned>(rng() % 12);
    unsigned fraction_digits = static_cast<unsigned>(rng() % 17);
    for (unsigned k = 0; k < integer_digits; ++k)
      text += static_cast<char>('0' + rng() % 10);
    if (fraction_digits != 0 || rng() % 8 == 0)
      text += '.';
    for (unsigned k = 0; k < fraction_digits; ++k)
      text += static_cast<char>('0' + rng() % 10);
    expect_same_as_plain(tail, text);
  }
}

} // namespace
