# Installing the library for use by outside projects:
#   cmake --install <build> --prefix <dir>
# gives, under <dir>, only names that carry the package's name:
#   include/graphlib/{graphlib,putpixel}.h           the drawing library
#   include/graphlib/pc/{pc,headless,picture,png}.h  the platform, its recording backend,
#                                                  the picture a display shows, PNG
#   include/graphlib/fontfile/fontfile.h             the font file
#   lib/libgraphlib*.a                               the static libraries
#   lib/cmake/graphlib/                              find_package(graphlib)
#   lib/pkgconfig/graphlib{,-interactive,-headless}.pc   pkg-config
#   share/graphlib/font.dat                          the font, captured at build time
#   bin/graphlib-new                                 a new program's folder, ready to build
# The web build's install (emcmake; tools/web.sh --install DIR) has the libraries for
# WebAssembly, the headers, find_package(graphlib), the font, and share/graphlib/page/;
# no pkg-config files and no headless library.
# CMake targets (and pkg-config modules):
#   graphlib::graphlib     (graphlib)              drawing, the font file, the platform core
#   graphlib::interactive  (graphlib-interactive)  pc::UseInteractiveBackend(): a window, or
#                                                  no display with keys from the terminal
#   graphlib::headless     (graphlib-headless)     the recording backend and the PNG writer
#   graphlib::fontfile                             the font file alone
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The targets keep their names in the tree; their files get the package's.
set_target_properties(fontfile PROPERTIES OUTPUT_NAME graphlib_fontfile)
set_target_properties(pc_core PROPERTIES OUTPUT_NAME graphlib_pc EXPORT_NAME platform)
if(NOT EMSCRIPTEN)
  set_target_properties(pc_png PROPERTIES OUTPUT_NAME graphlib_png EXPORT_NAME png)
endif()
set_target_properties(pc PROPERTIES OUTPUT_NAME graphlib_interactive EXPORT_NAME interactive)
# The headers are C++20; an outside project gets that from the targets.
target_compile_features(pc_core PUBLIC cxx_std_20)
target_compile_features(fontfile PUBLIC cxx_std_20)

set(GRAPHLIB_INSTALLED_TARGETS graphlib fontfile pc_core pc)
if(NOT EMSCRIPTEN)
  add_library(graphlib_headless INTERFACE)
  target_link_libraries(graphlib_headless INTERFACE pc_core pc_png)
  set_target_properties(graphlib_headless PROPERTIES EXPORT_NAME headless)
  list(APPEND GRAPHLIB_INSTALLED_TARGETS pc_png graphlib_headless)
endif()

install(TARGETS ${GRAPHLIB_INSTALLED_TARGETS}
  EXPORT graphlibTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Installed headers live under include/graphlib/; in the tree they include each other as
# "pc/pc.h", so their copies for installation say "graphlib/pc/pc.h" instead.
set(GRAPHLIB_STAGED_INCLUDE ${PROJECT_BINARY_DIR}/installed-include)
function(graphlib_install_header source subdir)
  set(from ${PROJECT_SOURCE_DIR}/${source})
  file(READ ${from} text)
  string(REGEX REPLACE "#include \"(pc|fontfile|graphlib)/" "#include \"graphlib/\\1/" text "${text}")
  string(REPLACE "#include \"graphlib/graphlib/" "#include \"graphlib/" text "${text}")
  get_filename_component(name ${source} NAME)
  set(staged ${GRAPHLIB_STAGED_INCLUDE}/${subdir}/${name})
  file(WRITE ${staged}.new "${text}")
  configure_file(${staged}.new ${staged} COPYONLY)  # touched only when it changes
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
  install(FILES ${staged} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subdir})
endfunction()
graphlib_install_header(graphlib/graphlib.h graphlib)
graphlib_install_header(graphlib/putpixel.h graphlib)
graphlib_install_header(fontfile/fontfile.h graphlib/fontfile)
foreach(header pc.h headless.h picture.h png.h gif.h capture_file.h)
  graphlib_install_header(pc/${header} graphlib/pc)
endforeach()
# Programs written against 1.0 include "graphlib/pc/display.h", the picture's old name.
file(WRITE ${GRAPHLIB_STAGED_INCLUDE}/graphlib/pc/display.h.new
  "// display.h - the name of pc/picture.h before 1.1, kept for programs written then.\n"
  "#pragma once\n#include \"graphlib/pc/picture.h\"\n")
configure_file(${GRAPHLIB_STAGED_INCLUDE}/graphlib/pc/display.h.new
  ${GRAPHLIB_STAGED_INCLUDE}/graphlib/pc/display.h COPYONLY)
install(FILES ${GRAPHLIB_STAGED_INCLUDE}/graphlib/pc/display.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/graphlib/pc)

set(GRAPHLIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/graphlib)
install(EXPORT graphlibTargets NAMESPACE graphlib:: DESTINATION ${GRAPHLIB_CMAKE_DIR})
set(GRAPHLIB_DATA_DIR ${CMAKE_INSTALL_DATADIR}/graphlib)
if(EMSCRIPTEN)
  set(GRAPHLIB_FOR_WEB TRUE)
else()
  set(GRAPHLIB_FOR_WEB FALSE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/graphlibConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfig.cmake INSTALL_DESTINATION ${GRAPHLIB_CMAKE_DIR}
  PATH_VARS GRAPHLIB_DATA_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/graphlibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/graphlibConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/graphlibProgram.cmake ${CMAKE_CURRENT_LIST_DIR}/graphlib_font.cpp.in
  ${CMAKE_CURRENT_LIST_DIR}/graphlib_asyncify_remove.json
  DESTINATION ${GRAPHLIB_CMAKE_DIR})

# The font a program finds (graphlib_add_program, fontfile::AddFallback), the page a
# program becomes on the web, and the starter.
install(FILES ${INSTALLED_FONT} DESTINATION ${GRAPHLIB_DATA_DIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/graphlib-new DESTINATION ${CMAKE_INSTALL_BINDIR})
if(EMSCRIPTEN)
  install(FILES ${PROJECT_SOURCE_DIR}/web/index.html.in ${CMAKE_BINARY_DIR}/served/page.js
    ${PROJECT_SOURCE_DIR}/web/page.css DESTINATION ${GRAPHLIB_DATA_DIR}/page)
  return()  # pkg-config is for native builds
endif()

# pkg-config: the prefix is found from the .pc file's own place, so that the files are
# right for whatever --prefix the install is given.
set(GRAPHLIB_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH GRAPHLIB_PC_TO_PREFIX /prefix/${GRAPHLIB_PKGCONFIG_DIR} /prefix)
foreach(module graphlib graphlib-interactive graphlib-headless)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${module}.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${module}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${module}.pc DESTINATION ${GRAPHLIB_PKGCONFIG_DIR})
endforeach()
