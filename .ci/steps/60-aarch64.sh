#!/usr/bin/env bash
# Cross-builds for aarch64 (Debian's g++-aarch64-linux-gnu) and runs every unit test there under
# qemu-aarch64. Only the generic engine exists on that architecture; the tool (which loads the
# AVX2 engine) and its tests are skipped by the build itself. Left out: the benchmarks (no Google
# Benchmark for the target) and the example host (it asks the processor for AVX2 in x86-only
# terms), and the Python package (its interpreter is the build machine's). GoogleTest is built
# from Debian's sources.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-aarch64
jobs="$(nproc)"
# ctest and the build-time test discovery run the executables through qemu-aarch64, with the
# cross libraries as their root (the toolchain file's emulator passes -L, the same as this).
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVESK_WERROR=ON -DVESK_BUILD_BENCHMARKS=OFF \
  -DVESK_BUILD_EXAMPLES=OFF -DVESK_BUILD_PYTHON=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

engine="$build/libvesk_engine_generic.so"
file -L "$engine" | grep -q 'ARM aarch64' || {
  file -L "$engine"
  exit 1
}
if [ -e "$build/libvesk_engine_avx2.so" ]; then
  echo "an AVX2 engine was built for aarch64"
  exit 1
fi

log="$build/ctest.log"
if ! ctest --test-dir "$build" -j"$jobs" --output-on-failure >"$log" 2>&1; then
  grep -v -E '^ *(Start|[0-9]+/[0-9]+ Test) ' "$log" | tail -n 80
  echo "unit tests failed under qemu-aarch64"
  exit 1
fi
grep -E 'tests passed' "$log"
echo "generic engine and unit tests passed on aarch64 (qemu-aarch64)"
