# Installing the library for use by outside projects:
#   cmake --install <build> --prefix <dir>
# gives <dir>/include/{graphlib,fontfile,pc}/*.h, the static libraries and a CMake
# package, so that an outside project can write
#   find_package(graphlib REQUIRED)
#   target_link_libraries(app PRIVATE graphlib::graphlib graphlib::headless)
# Targets: graphlib::graphlib (the drawing library, with the font file reader and the
# platform core it draws through), graphlib::fontfile, and graphlib::headless (the
# recording backend for tests and tools, with pc/png.h to save frames as PNG).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(graphlib_headless INTERFACE)
target_link_libraries(graphlib_headless INTERFACE pc_core pc_png)

set_target_properties(graphlib_headless PROPERTIES EXPORT_NAME headless)
install(TARGETS graphlib fontfile pc_core pc_png graphlib_headless
  EXPORT graphlibTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/graphlib/graphlib.h ${PROJECT_SOURCE_DIR}/graphlib/pixels.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/graphlib)
install(FILES ${PROJECT_SOURCE_DIR}/fontfile/fontfile.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fontfile)
install(FILES ${PROJECT_SOURCE_DIR}/pc/pc.h ${PROJECT_SOURCE_DIR}/pc/headless.h ${PROJECT_SOURCE_DIR}/pc/display.h
  ${PROJECT_SOURCE_DIR}/pc/png.h ${PROJECT_SOURCE_DIR}/pc/gif.h ${PROJECT_SOURCE_DIR}/pc/capture_file.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pc)

set(GRAPHLIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/graphlib)
install(EXPORT graphlibTargets NAMESPACE graphlib:: DESTINATION ${GRAPHLIB_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/graphlibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfig.cmake INSTALL_DESTINATION ${GRAPHLIB_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/graphlibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfigVersion.cmake DESTINATION ${GRAPHLIB_CMAKE_DIR})
