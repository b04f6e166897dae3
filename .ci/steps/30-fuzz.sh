#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in their
# own build directory, writes the seed corpora, and runs each target for a bounded time. Any
# finding (crash, sanitizer report, differential mismatch, timeout, leak) fails the step and
# leaves the reproducer in build-fuzz/artifacts/.
#
# VESK_FUZZ_SECONDS sets the time per target (default 60); VESK_FUZZ_JOBS the build jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${VESK_FUZZ_SECONDS:-60}"
jobs="${VESK_FUZZ_JOBS:-2}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR=ON \
  -DVESK_BUILD_FUZZERS=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF \
  -DVESK_BUILD_TOOLS=OFF -DVESK_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target vesk_fuzzers

# Seeds are generated, never committed: small maps of every kind, corner cases, and any
# fixture files the tests keep.
rm -rf "$build/seeds"
mapfile -t fixtures < <(find tests -path '*fixtures*' -type f 2>/dev/null | LC_ALL=C sort)
"$build/fuzz/write_fuzz_seeds" "$build/seeds" "${fixtures[@]}"
mkdir -p "$build/artifacts"

run() {
  local target=$1 seeds=$2
  shift 2
  local corpus="$build/corpus/$target" log="$build/artifacts/$target.log"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$@" \
    "$corpus" "$build/seeds/$seeds" >"$log" 2>&1; then
    grep -v -E '^#[0-9]+' "$log" | tail -n 80
    echo "fuzzing $target found a problem; reproducer in $build/artifacts/"
    exit 1
  fi
  grep -E '^Done|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$log" ||
    true
}

run parse_beatmap_fuzzer beatmap -max_len=16384 -dict=fuzz/beatmap.dict
run engines_differential_fuzzer beatmap -max_len=16384 -dict=fuzz/beatmap.dict
run number_fuzzer number -max_len=256
echo "fuzzing found nothing"
