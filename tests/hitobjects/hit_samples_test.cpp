/*
 * Checks each implementation's hit-sample and edge-set validators against tables of texts and
 * expected verdicts, and checks the generic eight-byte shape test directly. Both helpers place the
 * text in a GuardedBuffer and run the validator of the implementation under test. They expect the
 * generic implementation's verdict for the same span, then return the tested verdict so that each
 * table can compare it with its expected value.
 */
#include "hitobjects/hit_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/guarded_buffer.h"
#include "support/implementations.h"

namespace {

using vesk::HitSampleMode;
using vesk::test::GuardedBuffer;

// The implementation's verdict, which must be the generic one's; the input sits against an
// unreadable page.
bool hit_sample_verdict(const vesk::Implementation &impl, const std::string &text,
                        HitSampleMode mode) {
  GuardedBuffer buf(text);
  TextSpan span{buf.data(), buf.size()};
  bool verdict = impl.is_valid_hit_sample(span, mode);
  EXPECT_EQ(verdict, vesk::generic_implementation().is_valid_hit_sample(span, mode))
      << "'" << text << "'";
  return verdict;
}

// The same comparison for edge sets, where slides bounds how many '|'-separated items the
// validator examines.
bool edge_sets_verdict(const vesk::Implementation &impl, const std::string &text,
                       std::int32_t slides) {
  GuardedBuffer buf(text);
  TextSpan span{buf.data(), buf.size()};
  bool verdict = impl.is_valid_edge_sets(span, slides);
  EXPECT_EQ(verdict, vesk::generic_implementation().is_valid_edge_sets(span, slides))
      << "'" << text << "'";
  return verdict;
}

// Parameterized over implementations: in each instantiation impl() yields the implementation under
// test, which the helpers compare with the generic one.
class HitSample : public vesk::test::EveryImplementation {};
class EdgeSets : public vesk::test::EveryImplementation {};

TEST_P(HitSample, VerdictsInBothModes) {
  struct Case {
    const char *text;
    bool four_fields;
    bool two_fields;
  } cases[] = {
      {"", true, true},
      {"0:0", true, true},
      {"1:2:3:4", true, true},
      {"0:0:0:0:", true, true},
      {"0:0:0:0:clap.wav", true, true},
      {" 1 : 2 ", true, true},
      {"\t1\v:\f2\r", true, true},
      {"+1:-2", true, true},
      {"2147483647:0", true, true},
      {"-2147483647:0", true, true},
      {"00000000000000000000000000001:0", true, true},
      {"1", false, false},
      {"1:", false, false},
      {"1::2", false, false},
      {":1", false, false},
      {"a:b", false, false},
      {"1:2 3", false, false},
      {"- 5:0", false, false},
      {"+-5:0", false, false},
      {"-2147483648:0", false, false},
      {"2147483648:0", false, false},
      {"99999999999999999999999:0", false, false},
      {"1;2", false, false},
      // the fields after the examined ones are never read
      {"1:2:", false, true},
      {"1:2:x", false, true},
      {"1:2:3:x", false, true},
      {"1:2:3:4:x", true, true},
      {"1:2:3:4:5:6", true, true},
      // shapes next to the shortcuts
      {"0:0:0:0", true, true},
      {"0:0:0:a:", false, true},
      {"0:0:0::", false, true},
      {"0;0:0:0:", false, false},
      {"0:0;0:0:", false, false},
      {"12:0:0:0:", true, true},
      {"0:0x", false, false},
      {"/:0", false, false},
      {"0:/", false, false},
  };
  // Each text is judged twice. two_fields examines only the first two ':'-separated numbers, so
  // "1:2:x" passes there but fails four_fields, while "" passes both.
  for (const Case &c : cases) {
    EXPECT_EQ(hit_sample_verdict(impl(), c.text, HitSampleMode::four_fields), c.four_fields)
        << "four fields '" << c.text << "'";
    EXPECT_EQ(hit_sample_verdict(impl(), c.text, HitSampleMode::two_fields), c.two_fields)
        << "two fields '" << c.text << "'";
  }
}

TEST(HitSampleShape, EightByteShape) {
  auto word = [](const char *text) {
    std::uint64_t w;
    // memcpy avoids an unaligned, type-punned load. The word holds the eight bytes in host order,
    // and every literal below supplies exactly eight bytes, an embedded zero counting as one.
    std::memcpy(&w, text, 8);
    return w;
  };
  EXPECT_TRUE(vesk::generic::is_sample_shape8(word("0:0:0:0:")));
  EXPECT_TRUE(vesk::generic::is_sample_shape8(word("9:1:2:9:")));
  // bytes that border the digit and colon classes, in every position
  for (const char *bad : {"/:0:0:0:", "::0:0:0:", "0;0:0:0:", "0:0:0:09", "0:0:0:0;",
                          "0:0:::0:", "0:0:0:\xB0:", "0:0:0:0\x00", "0\x3A\x3F:0:0:"}) {
    EXPECT_FALSE(vesk::generic::is_sample_shape8(word(bad))) << bad;
  }
}

TEST_P(EdgeSets, VerdictsByLimit) {
  struct Case {
    const char *text;
    std::int32_t slides;
    bool accepted;
  } cases[] = {
      {"", 1, true},
      {"0:0|0:0", 1, true},
      {"1:2|3:4|x", 1, true},
      {"1:2|3:4|x", 0, true},
      {"1:2|3:4|x", -1, true},
      {"1:2|3:4|x", 2, false},
      {"1:2|3:4|5:6|x", 2, true},
      {"0:0||", 1, true},
      {"0:0|x", 1, false},
      {"x|0:0", 1, false},
      {"1:2:3:4:f|0:0", 1, true},
      {"0:0|0:0|", 1, true},
      {"0:0|0:0|", 5, true},
      {"|", 1, true},
      {"0:0", 1, true},
      {"0:0x", 1, false},
      {"0:0:1|1", 3, false},
      {"0:0:1|1:1", 3, true},
      {"1", 1, false},
      {" 1 : 2 | 3:4", 1, true},
      {"0:0|0:0:0:0:a.wav|1", 1, true},
      {"0:0|0:0|1", 2, false},
  };
  // Take "1:2|3:4|x". With slides 1 the items 1:2 and 3:4 are examined and x never is, so the text
  // passes. With slides 2 a third item, x, is examined and the text fails. Slides of 0 or -1 still
  // accept it.
  for (const Case &c : cases)
    EXPECT_EQ(edge_sets_verdict(impl(), c.text, c.slides), c.accepted)
        << "'" << c.text << "' slides " << c.slides;
}

TEST_P(EdgeSets, LongListStopsAtItsLimit) {
  std::string items;
  for (int i = 0; i < 5000; ++i)
    items += "1:2|";
  // 5000 valid items precede the x. With 4999 slides exactly those 5000 are examined, while 5000
  // slides reaches the x, so the verdict flips only at the limit.
  EXPECT_TRUE(edge_sets_verdict(impl(), items + "x", 4999));
  EXPECT_FALSE(edge_sets_verdict(impl(), items + "x", 5000));
}

VESK_TEST_EVERY_IMPLEMENTATION(HitSample);
VESK_TEST_EVERY_IMPLEMENTATION(EdgeSets);

} // namespace
