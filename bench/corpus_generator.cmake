# The corpus generator, shared by the benchmarks, the whole-file tests and the fuzzers' seeds.
# Included from each of those directories; defined once.
if(NOT TARGET vesk_corpus_generator)
  add_library(vesk_corpus_generator STATIC ${CMAKE_CURRENT_LIST_DIR}/corpus_generator.cpp)
  target_include_directories(vesk_corpus_generator PUBLIC ${CMAKE_CURRENT_LIST_DIR})
endif()
