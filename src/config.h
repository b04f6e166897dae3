// Build-wide switches of the engine's internals.
#pragma once

// VESK_FAST_PATHS=0 builds the same library with every vector fast path turned off (line and
// separator searches included), so that only the plain readers run. The two builds live in
// different inline namespaces so that tests and fuzzers can link both and compare them.
#ifndef VESK_FAST_PATHS
#define VESK_FAST_PATHS 1
#endif

#if VESK_FAST_PATHS
#define VESK_VARIANT fast
#else
#define VESK_VARIANT plain
#endif

// The other build's namespace, for tests and benchmarks that link both builds.
#if VESK_FAST_PATHS
#define VESK_TWIN_VARIANT plain
#else
#define VESK_TWIN_VARIANT fast
#endif

namespace vesk {
inline namespace VESK_VARIANT {

inline constexpr bool fast_paths_enabled = VESK_FAST_PATHS != 0;

} // namespace VESK_VARIANT
} // namespace vesk
