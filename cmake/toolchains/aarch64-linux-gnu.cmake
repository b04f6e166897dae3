# Cross-builds for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu, whose
# libraries live in /usr/aarch64-linux-gnu) and runs what it builds under qemu-aarch64:
#
#   cmake -S . -B build-aarch64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# Libraries come from the cross sysroot only. Headers and CMake packages may also come from the
# build machine's /usr: the header-only ones (fast_float, nlohmann-json, CLI11) serve any target.
# GoogleTest has no aarch64 build there, so the tests compile it from Debian's sources
# (VESK_GTEST_SOURCE_DIR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(VESK_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${VESK_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Test discovery at build time and ctest run the target's executables through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${VESK_AARCH64_SYSROOT})
