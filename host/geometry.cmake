# Slider geometry of the host library, as an object library: the host library takes its objects,
# and the vesk tool and the tests link them directly.
add_library(vesk_geometry OBJECT
  ${PROJECT_SOURCE_DIR}/host/curve_flattening.cpp
  ${PROJECT_SOURCE_DIR}/host/slider_geometry.cpp)
target_include_directories(vesk_geometry PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/host)
# Host code runs on any x86-64 processor: drop the engine's instruction-set flags.
get_target_property(vesk_geometry_options vesk_geometry COMPILE_OPTIONS)
list(REMOVE_ITEM vesk_geometry_options -mavx2 -mbmi -mbmi2 -mpopcnt)
set_target_properties(vesk_geometry PROPERTIES COMPILE_OPTIONS "${vesk_geometry_options}")
