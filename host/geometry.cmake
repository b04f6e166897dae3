# Slider geometry of the host library, as an object library: the host library takes its objects,
# and the vesk tool and the tests link them directly.
add_library(vesk_geometry OBJECT
  ${PROJECT_SOURCE_DIR}/host/curve_flattening.cpp
  ${PROJECT_SOURCE_DIR}/host/slider_geometry.cpp)
target_include_directories(vesk_geometry PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/host)
