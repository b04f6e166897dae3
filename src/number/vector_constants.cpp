#include "config.h"

#if VESK_HAS_AVX2

#include <cstdint>

#include "number/vector_constants.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// A 64-bit lane of the byte b repeated.
constexpr long long repeated(unsigned char b) {
  return static_cast<long long>(0x0101010101010101 * std::uint64_t{b});
}

constexpr __m256i broadcast_lanes(long long lane) { return __m256i{lane, lane, lane, lane}; }

} // namespace

const VectorConstants vector_constants = {
    broadcast_lanes(repeated('.')),
    broadcast_lanes(repeated('0')),
    broadcast_lanes(repeated(0x0F)),
    broadcast_lanes(std::int64_t{1} << 28),
};

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
