# Gives every vague-linkage definition in an engine core (inline functions, template instances,
# inline variables, static locals of inline functions: nm types W, V and u) the core's own
# suffix, in the definitions, the references and the COMDAT group signatures of every member.
#
# Headers outside the implementations' namespaces (fast_float, the standard library) are compiled
# into every core with that core's instruction-set flags, and a program that links two cores
# would otherwise keep one copy of each such instance for both: the generic implementation, or
# any code outside the cores, could end up calling a copy built for AVX2. With the suffix, a
# core's copies can only satisfy that core's own references.
#
#   cmake -DNM=nm -DOBJCOPY=objcopy -DRANLIB=ranlib -DARCHIVE=libcore.a -DSUFFIX=.vesk_avx2 -P ...
cmake_minimum_required(VERSION 3.20)
foreach(variable NM OBJCOPY RANLIB ARCHIVE SUFFIX)
  if(NOT ${variable})
    message(FATAL_ERROR "rename_core_instances.cmake: ${variable} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/core_symbols.cmake)

core_defined_symbols(names ${NM} ${ARCHIVE} "WVu")
set(renames "")
foreach(name ${names})
  if(NOT name MATCHES "${SUFFIX}$")
    list(APPEND renames "${name} ${name}${SUFFIX}")
  endif()
endforeach()

if(renames)
  set(map ${ARCHIVE}.renames)
  list(JOIN renames "\n" text)
  file(WRITE ${map} "${text}\n")
  execute_process(COMMAND ${OBJCOPY} --redefine-syms=${map} ${ARCHIVE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} failed on ${ARCHIVE}")
  endif()
  execute_process(COMMAND ${RANLIB} ${ARCHIVE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RANLIB} failed on ${ARCHIVE}")
  endif()
endif()
