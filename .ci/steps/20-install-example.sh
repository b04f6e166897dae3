#!/usr/bin/env bash
# Installs the engines and the tool into a temporary prefix, builds the example host against the
# installed package alone (CMake package and pkg-config, default and generic engine), and runs
# them on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-install
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
sample=examples/sample.qel

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR=ON \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vesk_engine_avx2 vesk_engine_generic vesk_host vesk
cmake --install "$build" --prefix "$prefix"

echo "-- example host through find_package(vesk)"
cmake -S examples/embed -B "$work/embed" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/embed"
"$work/embed/print_beatmap" "$sample" | tee "$work/cmake.out"
grep -q '^hit_objects: [1-9]' "$work/cmake.out"

echo "-- smallest host through pkg-config"
export PKG_CONFIG_PATH="$(dirname "$(find "$prefix" -name vesk.pc)")"
# shellcheck disable=SC2046  # the flags must split into words
cc -std=c11 -Wall -Wextra -Werror examples/embed/host.c $(pkg-config --cflags --libs vesk) \
  -o "$work/pc_host"
LD_LIBRARY_PATH="$(pkg-config --variable=libdir vesk)" "$work/pc_host" "$sample" | tee "$work/pc.out"
# Both hosts read the same file the same way.
cmp <(grep '^hit_objects:' "$work/cmake.out") <(grep '^hit_objects:' "$work/pc.out")

echo "-- the engine's own package, for hosts that load it themselves"
pkg-config --exists vesk_engine
test -f "$(find "$prefix" -name vesk_engine-config.cmake)"

echo "-- both engines installed, each with its pkg-config file"
for engine in avx2 generic; do
  test -e "$(pkg-config --variable=libdir vesk_engine)/libvesk_engine_$engine.so.2"
  pkg-config --exists "vesk_engine_$engine"
done
grep -q 'vesk_engine_generic_LIBRARY' "$(find "$prefix" -name vesk_engine-config.cmake)"

echo "-- installed tool, moved away from its build tree"
mv "$prefix" "$work/moved"
version="$("$work/moved/bin/vesk" version)"
echo "$version"
grep -q "^engine $work/moved/" <<<"$version"
"$work/moved/bin/vesk" inspect --compact "$sample" >/dev/null
"$work/moved/bin/vesk" check "$sample"
