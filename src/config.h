// Which implementation a translation unit of the engine belongs to. The build compiles the
// engine's sources once per implementation, each into its own namespace (vesk::avx2,
// vesk::generic), so that every implementation can be linked beside the others:
//   VESK_IMPLEMENTATION  the namespace of every internal function
//   VESK_HAS_AVX2        1 when the vector paths are compiled in (AVX2, BMI1, BMI2, POPCNT), 0 for
//                        the generic implementation, which includes no intrinsic header at all
// Types that no instruction set changes may live in plain namespace vesk; functions never do, so
// that no inline function is ever compiled with two instruction sets under one name.
#pragma once

#if !defined(VESK_IMPLEMENTATION) || !defined(VESK_HAS_AVX2)
#error "the engine's sources are built through a vesk_engine_core_<implementation> target"
#endif

#if VESK_HAS_AVX2 &&                                                                               \
    !(defined(__AVX2__) && defined(__BMI__) && defined(__BMI2__) && defined(__POPCNT__))
#error "the AVX2 implementation needs -mavx2 -mbmi -mbmi2 -mpopcnt"
#endif

namespace vesk {
namespace VESK_IMPLEMENTATION {

// The AVX2 implementation takes every fast path, the word-at-a-time ones as well as the vector
// ones; the generic one reads with the plain readers only, so that each checks the other. The
// one exception is the hit-object line shape, which decides the fast-path counter: the generic
// implementation decides it with the same rule (hitobjects/fast_path.h).
inline constexpr bool takes_fast_paths = VESK_HAS_AVX2 != 0;

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
