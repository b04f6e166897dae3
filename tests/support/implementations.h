// Runs a test on every implementation of the engine that the processor runs: a suite derives its
// fixture from EveryImplementation, writes TEST_P, reaches the engine through impl() and ends
// with VESK_TEST_EVERY_IMPLEMENTATION(Suite). Comparisons take the generic implementation as the
// reference.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "implementation.h"

namespace vesk {

// Test names and messages show the implementation's name, not its address.
inline void PrintTo(const Implementation *implementation, std::ostream *out) {
  *out << implementation->name;
}

} // namespace vesk

namespace vesk::test {

class EveryImplementation : public ::testing::TestWithParam<const Implementation *> {
protected:
  const Implementation &impl() const { return *GetParam(); }
  const Implementation &reference() const { return generic_implementation(); }
};

inline std::string
implementation_name(const ::testing::TestParamInfo<const Implementation *> &info) {
  return info.param->name;
}

} // namespace vesk::test

#define VESK_TEST_EVERY_IMPLEMENTATION(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(, Suite,                                                                \
                           ::testing::ValuesIn(::vesk::available_implementations().begin(),        \
                                               ::vesk::available_implementations().end()),         \
                           ::vesk::test::implementation_name)
