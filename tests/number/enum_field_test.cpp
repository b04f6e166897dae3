#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::test::GuardedBuffer;

struct Case {
  const char *text;
  bool accepted;
  std::uint32_t value;
};

// parse: one of the enumerated fields (countdown, sample set), each with its own name table.
using EnumParser = bool (*)(TextSpan, std::uint32_t &);

void expect_cases(EnumParser parse, const Case *begin, const Case *end) {
  for (const Case *c = begin; c != end; ++c) {
    GuardedBuffer buffer(c->text);
    std::uint32_t value = 12345;
    bool accepted = parse({buffer.data(), buffer.size()}, value);
    EXPECT_EQ(accepted, c->accepted) << "'" << c->text << "'";
    if (c->accepted) {
      EXPECT_EQ(value, c->value) << "'" << c->text << "'";
    }
  }
}

class ParseEnumField : public vesk::test::EveryImplementation {};

TEST_P(ParseEnumField, ReadsAnIntegerOrAListOfNames) {
  const Case cases[] = {
      // integer form: the whole trimmed field, the full signed 32-bit range
      {"2", true, 2},
      {" 2 ", true, 2},
      {"\t\r\n2\v\f", true, 2},
      {"+2", true, 2},
      {"-1", true, 4294967295u},
      {"-2147483648", true, 2147483648u},
      {"2147483647", true, 2147483647u},
      {"2147483648", false, 0},
      {"99999999999999999999999", false, 0},
      {"007", true, 7},
      {"2x", false, 0},
      {"2 3", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      // name form: exact, case-sensitive names, ids OR-ed
      {"Normal", true, 1},
      {"  DoubleSpeed\t", true, 3},
      {"normal", false, 0},
      {"Normal,HalfSpeed", true, 3},
      {"Normal , HalfSpeed", true, 3},
      {"Normal,\tHalfSpeed ,None", true, 3},
      {"None,None", true, 0},
      {"Normal,", false, 0},
      {"Normal, ", false, 0},
      {",Normal", false, 0},
      {"Normal,,HalfSpeed", false, 0},
      {"Normal,Bogus", false, 0},
      {"Normal,2", false, 0}, // numbers only as the whole field
      {"", false, 0},
      {"   ", false, 0},
      {"DoubleSpeedX", false, 0}, // longer than every name: no lookup
      {"Norm al", false, 0},
      {"HalfSpeed,HalfSpeed,HalfSpeed,HalfSpeed,HalfSpeed,HalfSpeed,HalfSpeed,Normal", true, 3},
  };
  expect_cases(impl().parse_countdown, std::begin(cases), std::end(cases));
}

TEST_P(ParseEnumField, UsesTheTableItIsGiven) {
  const Case cases[] = {
      {"Soft", true, 2},
      {"Drum", true, 3},
      {"Soft,Normal", true, 3},
      {"HalfSpeed", false, 0},
  };
  expect_cases(impl().parse_sample_set, std::begin(cases), std::end(cases));
}

// A comma far from the item start, across the 32-byte blocks of the comma search, and a field
// whose only comma lies just past its end.
TEST_P(ParseEnumField, FindsCommasAcrossBlocksAndNotPastTheField) {
  std::string padded = "Normal" + std::string(40, ' ') + "," + std::string(30, '\t') + "HalfSpeed";
  GuardedBuffer buffer(padded);
  std::uint32_t value = 0;
  EXPECT_TRUE(impl().parse_countdown({buffer.data(), buffer.size()}, value));
  EXPECT_EQ(value, 3u);

  GuardedBuffer line("Normal,");
  EXPECT_TRUE(impl().parse_countdown({line.data(), 6}, value));
  EXPECT_EQ(value, 1u);
}

VESK_TEST_EVERY_IMPLEMENTATION(ParseEnumField);

} // namespace
