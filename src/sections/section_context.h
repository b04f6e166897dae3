// What the driver and the section readers share: the time shift of old files. (The section ids
// live with their header names in text/keyword_tables.h.)
#pragma once

#include <cstdint>

#include "config.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Files older than format version 5 run 24 ms late: their times are shifted by 24 ms.
inline constexpr std::int32_t first_unshifted_version = 5;
inline constexpr std::int32_t old_file_time_offset = 24;

inline std::int32_t time_offset_for_version(std::int32_t format_version) {
  return format_version < first_unshifted_version ? old_file_time_offset : 0;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
