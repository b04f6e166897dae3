#!/usr/bin/env bash
# The generic engine on its own: its test instances natively, then the generic engine and the
# engine's unit tests under an emulated x86-64 without AVX (qemu-x86_64 -cpu Nehalem). There the
# processor check leaves only the generic implementation in the list, so any AVX, AVX2 or BMI
# instruction that leaked into the generic engine, the test code or the code that runs at load
# time stops a test with SIGILL.
#
# Uses the build of scripts/test (build/, Release, warnings as errors), building only what is
# missing when run on its own.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build
jobs="$(nproc)"
cpu=Nehalem # x86-64 with SSE4.2 and POPCNT, without AVX and BMI

# The engine's unit tests: every test executable but the tool's (the tool loads the AVX2 engine).
mapfile -t tests < <(find tests -name '*_test.cpp' -not -path 'tests/tools/*' -printf '%f\n' |
  sed 's/\.cpp$//' | LC_ALL=C sort)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target vesk_engine_generic "${tests[@]}" >/dev/null

echo "-- generic implementation, natively"
log="$build/generic-ctest.log"
if ! ctest --test-dir "$build" -R '/generic( |$)' -j"$jobs" --output-on-failure >"$log" 2>&1; then
  grep -v -E '^ *(Start|[0-9]+/[0-9]+ Test) ' "$log" | tail -n 80
  exit 1
fi
grep -E 'tests passed' "$log"

echo "-- qemu-x86_64 -cpu $cpu refuses AVX2, or this step would prove nothing"
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf '%s\n' 'int main(void) {' \
  '  __asm__ volatile("vpaddd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); /* AVX2 */' \
  '  return 0;' '}' >"$probe/avx2.c"
cc "$probe/avx2.c" -o "$probe/avx2"
status="$( { qemu-x86_64 -cpu "$cpu" "$probe/avx2" >/dev/null 2>&1; echo $?; } 2>/dev/null)"
if [ "$status" -ne 132 ]; then # 128 + SIGILL
  echo "qemu-x86_64 -cpu $cpu ran an AVX2 instruction (exit status $status, not SIGILL)"
  exit 1
fi
echo "SIGILL, as it should"

echo "-- the engine's unit tests under qemu-x86_64 -cpu $cpu (${#tests[@]} executables)"
# Only the generic implementation may be listed: the AVX2 one would fail at its first instruction.
listed="$(qemu-x86_64 -cpu "$cpu" "$build/tests/shared_library_test" --gtest_list_tests)"
if grep -q avx2 <<<"$listed" || ! grep -q generic <<<"$listed"; then
  echo "the implementations listed on $cpu are not the generic one alone:"
  echo "$listed"
  exit 1
fi
export cpu build
printf '%s\n' "${tests[@]}" | xargs -P "$jobs" -I{} bash -c '
  if ! log="$(qemu-x86_64 -cpu "$cpu" "$build/tests/{}" --gtest_brief=1 2>&1)"; then
    printf "%s\n" "$log" | tail -n 40
    echo "{}: FAILED under qemu-x86_64 -cpu $cpu"
    exit 255
  fi
  echo "{}: passed"'
echo "generic engine passed under qemu-x86_64 -cpu $cpu"
