#!/usr/bin/env bash
# Counts the instructions each engine spends per byte of a fixed generated corpus (callgrind)
# and fails when a figure grows more than 3 per cent over bench/instruction_budget.txt. The
# figures hold for this build only: g++, RelWithDebInfo, default options.
set -euo pipefail
cd "$(dirname "$0")/../.."

build="build-instructions"
engines=()
while read -r engine _; do
  engines+=("vesk_engine_$engine")
done < <(grep -v -E '^(#|$)' bench/instruction_budget.txt)

CC=gcc CXX=g++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF \
  -DVESK_BUILD_TOOLS=OFF -DVESK_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${engines[@]}" instruction_count
bench/count_instructions.sh "$build" --lines
