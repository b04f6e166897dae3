#include "config.h"

#if VESK_HAS_AVX2

#include <cstdint>

#include "sections/line_window.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// A 64-bit lane of the byte b repeated.
constexpr long long repeated(unsigned char b) {
  return static_cast<long long>(0x0101010101010101 * std::uint64_t{b});
}

constexpr __m256i broadcast_bytes(unsigned char b) {
  return __m256i{repeated(b), repeated(b), repeated(b), repeated(b)};
}

} // namespace

// make_list_line_bytes' values, constant initialised.
const ListLineBytes list_line_bytes = {broadcast_bytes(','),
                                       {broadcast_bytes(0x50), broadcast_bytes(0x89)}};

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
