# Reads, with nm, the names of the global symbols that an archive defines; included by the
# scripts that rename an engine core's instances and that check the cores share none.
#
#   core_defined_symbols(<out> <nm> <archive> <types>)
# sets <out> to the distinct names of the external symbols defined in <archive> whose nm type
# letter is one of <types> (the letters of a regular-expression bracket, e.g. "WVu" or "A-Za-z").
function(core_defined_symbols out nm archive types)
  execute_process(COMMAND ${nm} --defined-only --extern-only --format=posix ${archive}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${nm} failed on ${archive}")
  endif()
  # One "name type value size" line per symbol; members are introduced by "archive[member]:".
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  set(names "")
  foreach(line ${lines})
    if(line MATCHES "^([^ ]+) [${types}] ")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()
