# Fails when two engine cores define a global symbol of the same name. A program that links
# several cores (the tests, the fuzzers, the benchmarks) would then run one core's copy from the
# other's code, whatever instruction set it was built for; rename_core_instances.cmake is what
# keeps the vague-linkage instances apart.
#
#   cmake -DNM=nm -DARCHIVES="libcore_a.a;libcore_b.a" -P check_cores_disjoint.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT NM OR NOT ARCHIVES)
  message(FATAL_ERROR "check_cores_disjoint.cmake: NM and ARCHIVES must be set")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/core_symbols.cmake)

set(all_names "")
foreach(archive ${ARCHIVES})
  core_defined_symbols(names ${NM} ${archive} "A-Za-z")
  list(APPEND all_names ${names})
endforeach()

# Each archive's names are distinct, so a name twice in the sorted whole is in two archives.
list(SORT all_names)
set(shared "")
set(previous "")
foreach(name ${all_names})
  if(name STREQUAL previous)
    list(APPEND shared ${name})
  endif()
  set(previous ${name})
endforeach()
list(REMOVE_DUPLICATES shared)

list(LENGTH ARCHIVES archive_count)
if(shared)
  list(LENGTH shared shared_count)
  list(JOIN shared "\n  " text)
  message(FATAL_ERROR
    "${shared_count} global symbols are defined in more than one engine core (c++filt names them):\n  ${text}")
endif()
message(STATUS "${archive_count} engine cores define no global symbol in common")
