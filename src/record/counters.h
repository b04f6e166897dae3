// The record's four counters are only ever added to. A host that keeps a running total (or an
// input of billions of rejected lines) makes them wrap around instead of overflowing a signed
// integer.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

inline void add_to_counter(std::int32_t &counter, std::uint64_t amount) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) +
                                      static_cast<std::uint32_t>(amount));
}

// One rejected value (or a valid one that found its array full).
inline void count_invalid_value(BeatmapRecord &record) {
  add_to_counter(record.invalid_value_count, 1);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
