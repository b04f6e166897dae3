# Install rules: the public header, every engine library of this architecture, a CMake package
# (find_package(vesk_engine) gives vesk::engine_<implementation> for each engine and vesk::engine
# for the default one) and pkg-config files (vesk_engine_<implementation>.pc, vesk_engine.pc for
# the default); the vesk tool too. The default engine is the first of VESK_IMPLEMENTATIONS: the
# AVX2 engine on x86-64, the generic one elsewhere. A host that must run on any processor of its
# architecture links the generic engine, or loads one with dlopen after asking the processor.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk_engine)
list(GET VESK_IMPLEMENTATIONS 0 VESK_DEFAULT_IMPLEMENTATION)

# The file a host that loads an engine with dlopen asks for, relative to the package so that
# the installed tree can be moved; the .pc files find the prefix from their own place.
file(RELATIVE_PATH VESK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VESK_PC_TO_PREFIX "${VESK_PC_TO_PREFIX}")
set(VESK_ENGINE_FILES "")
# Every engine's name, for hosts that choose one (pkg-config --variable=implementations).
list(JOIN VESK_IMPLEMENTATIONS " " VESK_IMPLEMENTATIONS_PC)
foreach(implementation ${VESK_IMPLEMENTATIONS})
  set(engine vesk_engine_${implementation})
  # Hosts see only the public C header; the engine's internals stay in the library.
  target_include_directories(${engine} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_target_properties(${engine} PROPERTIES EXPORT_NAME engine_${implementation})
  add_library(vesk::engine_${implementation} ALIAS ${engine})
  install(TARGETS ${engine} EXPORT vesk_engine_targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

  get_target_property(vesk_soversion ${engine} SOVERSION)
  string(APPEND VESK_ENGINE_FILES
    "set(vesk_engine_${implementation}_LIBRARY \"\${vesk_engine_LIBRARY_DIR}/lib${engine}.so.${vesk_soversion}\")\n")

  set(VESK_PC_NAME ${engine})
  set(VESK_PC_LIBRARY ${engine})
  if(implementation STREQUAL "avx2")
    set(VESK_PC_DESCRIPTION "Beatmap parser in one call (AVX2 engine; needs AVX2, BMI1, BMI2 and POPCNT)")
  else()
    set(VESK_PC_DESCRIPTION "Beatmap parser in one call (generic engine; any processor)")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk_engine.pc.in ${PROJECT_BINARY_DIR}/${engine}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${engine}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(implementation STREQUAL VESK_DEFAULT_IMPLEMENTATION)
    set(VESK_PC_NAME vesk_engine)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk_engine.pc.in ${PROJECT_BINARY_DIR}/vesk_engine.pc
      @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/vesk_engine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endif()
endforeach()
add_library(vesk::engine ALIAS vesk_engine_${VESK_DEFAULT_IMPLEMENTATION})

install(FILES ${PROJECT_SOURCE_DIR}/include/vesk/engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk)
install(EXPORT vesk_engine_targets NAMESPACE vesk:: FILE vesk_engine-targets.cmake
  DESTINATION ${VESK_PACKAGE_DIR})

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
