// What every benchmark program's main does once its benchmarks are registered: read the
// command line's options, then run the benchmarks they select.
#pragma once

#include <benchmark/benchmark.h>

namespace vesk::bench {

inline int run_registered_benchmarks(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace vesk::bench
