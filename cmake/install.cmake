# Install rules: the public header, the engine library, a CMake package (find_package(vesk_engine)
# gives the target vesk::engine) and a pkg-config file (vesk_engine.pc); the vesk tool too.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk_engine)

# Hosts see only the public C header; the engine's internals stay in the library.
target_include_directories(vesk_engine_avx2 INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(vesk_engine_avx2 PROPERTIES EXPORT_NAME engine)
add_library(vesk::engine ALIAS vesk_engine_avx2)

install(TARGETS vesk_engine_avx2 EXPORT vesk_engine_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vesk/engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk)
install(EXPORT vesk_engine_targets NAMESPACE vesk:: FILE vesk_engine-targets.cmake
  DESTINATION ${VESK_PACKAGE_DIR})

# The file a host that loads the engine with dlopen asks for, relative to the package so that
# the installed tree can be moved.
get_target_property(vesk_soversion vesk_engine_avx2 SOVERSION)
set(VESK_ENGINE_SONAME_FILE libvesk_engine_avx2.so.${vesk_soversion})
set(VESK_ENGINE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vesk_engine-config.cmake.in
  ${PROJECT_BINARY_DIR}/vesk_engine-config.cmake
  INSTALL_DESTINATION ${VESK_PACKAGE_DIR}
  PATH_VARS VESK_ENGINE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vesk_engine-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesk_engine-config.cmake
              ${PROJECT_BINARY_DIR}/vesk_engine-config-version.cmake
  DESTINATION ${VESK_PACKAGE_DIR})

# The .pc file finds the prefix from its own place, so an install with --prefix stays right.
file(RELATIVE_PATH VESK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VESK_PC_TO_PREFIX "${VESK_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk_engine.pc.in ${PROJECT_BINARY_DIR}/vesk_engine.pc
  @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk_engine.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET vesk)
  install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# libvesk, the host library, beside the engines it loads: its own CMake package
# (find_package(vesk) gives vesk::vesk) and pkg-config file (vesk.pc). Its headers include
# engine.h, installed above.
set(VESK_HOST_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
install(TARGETS vesk_host EXPORT vesk_targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vesk/vesk.h ${PROJECT_SOURCE_DIR}/include/vesk/geometry.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk)
install(EXPORT vesk_targets NAMESPACE vesk:: FILE vesk-targets.cmake
  DESTINATION ${VESK_HOST_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vesk-config.cmake.in
  ${PROJECT_BINARY_DIR}/vesk-config.cmake INSTALL_DESTINATION ${VESK_HOST_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vesk-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesk-config.cmake ${PROJECT_BINARY_DIR}/vesk-config-version.cmake
  DESTINATION ${VESK_HOST_PACKAGE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in ${PROJECT_BINARY_DIR}/vesk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
