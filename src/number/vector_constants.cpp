/*
 * Defines the broadcast constants that the AVX2 number readers share, built at constant
 * initialisation from repeated bytes and repeated 64-bit lanes.
 */
#include "config.h"

#if VESK_HAS_AVX2

#include <cstdint>

#include "number/vector_constants.h"
#include "text/block_load.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

const VectorConstants vector_constants = {
    repeated_bytes('.'),
    repeated_bytes('0'),
    repeated_bytes(0x0F),
    repeated_lanes(std::int64_t{1} << 28),
};

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
