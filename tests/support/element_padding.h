// Padding checks for the records the engines store: the host's array is filled with a pattern
// before the parse, so that a reader that leaves a padding byte as the host had it shows up.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesk::test {

template <class Element> void fill_with_pattern(std::vector<Element> &elements) {
  std::memset(static_cast<void *>(elements.data()), 0xA5, elements.size() * sizeof(Element));
}

// Bytes [from, to) of each of the first count elements are zero.
template <class Element>
void expect_zero_bytes(const std::vector<Element> &elements, std::uint64_t count, std::size_t from,
                       std::size_t to, const char *what) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&elements[i]);
    for (std::size_t at = from; at < to; ++at)
      EXPECT_EQ(bytes[at], 0) << what << " " << i << ", byte " << at;
  }
}

} // namespace vesk::test
