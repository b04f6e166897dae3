// The one way a reader appends to one of the host's arrays: the capacity is checked first, so no
// element is ever written at or beyond it.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Stores element at index count of the array and advances count; false, with nothing written,
// when count has reached the array's capacity (its count on entry to the parse).
template <class T>
bool append_to_array(const ArraySlot &array, std::uint64_t &count, const T &element) {
  if (count >= array.count)
    return false;
  static_cast<T *>(array.data)[count++] = element;
  return true;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
