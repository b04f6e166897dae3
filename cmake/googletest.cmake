# GoogleTest for the tests: the installed package when there is one for the target, else built
# here from its sources (VESK_GTEST_SOURCE_DIR; Debian's libgtest-dev ships them), which is how
# a cross build gets a GoogleTest for the target's architecture.
set(VESK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built when no GoogleTest is installed for the target")

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  if(NOT EXISTS ${VESK_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest is not installed for the target and VESK_GTEST_SOURCE_DIR "
                        "(${VESK_GTEST_SOURCE_DIR}) holds no sources to build it from")
  endif()
  message(STATUS "Building GoogleTest from ${VESK_GTEST_SOURCE_DIR}")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VESK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Third-party code: its warnings are not ours to fail on.
  foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
  # Its own build names the targets GTest::gtest and GTest::gtest_main, as the package does.
endif()
