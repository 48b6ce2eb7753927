# The gallery's examples as pages, each made by graphlib_add_program as any program's page
# is, into the project's page: page/gallery/<name>/ (index.html, the program, the page's
# script and style, font.dat). The examples include the headers as they are installed
# ("graphlib/pc/pc.h"), so they are built against the staged copies.
include(${PROJECT_SOURCE_DIR}/examples/gallery.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/graphlibProgram.cmake)  # its options, in this scope too

# What graphlib_add_program takes from an install (share/graphlib), staged in the build:
# the page's template, script and style, and the font the install carries.
set(GRAPHLIB_DATA_DIR ${CMAKE_BINARY_DIR}/staged-share/graphlib)
foreach(file index.html.in page.css)
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${GRAPHLIB_DATA_DIR}/page/${file} COPYONLY)
endforeach()
add_custom_command(OUTPUT ${GRAPHLIB_DATA_DIR}/font.dat ${GRAPHLIB_DATA_DIR}/page/page.js
  COMMAND ${CMAKE_COMMAND} -E copy ${INSTALLED_FONT} ${GRAPHLIB_DATA_DIR}/font.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/served/page.js ${GRAPHLIB_DATA_DIR}/page/page.js
  DEPENDS installed_font ${INSTALLED_FONT} served_page_js ${CMAKE_BINARY_DIR}/served/page.js
  VERBATIM)
add_custom_target(gallery_share DEPENDS ${GRAPHLIB_DATA_DIR}/font.dat ${GRAPHLIB_DATA_DIR}/page/page.js)

add_library(graphlib::graphlib ALIAS graphlib)
add_library(graphlib::interactive ALIAS pc)
foreach(name ${GALLERY_EXAMPLES})
  graphlib_add_program(${name} SOURCES ${PROJECT_SOURCE_DIR}/examples/${name}.cpp
    PAGE_DIR ${CMAKE_BINARY_DIR}/page/gallery/${name})
  target_include_directories(${name} BEFORE PRIVATE ${GRAPHLIB_STAGED_INCLUDE})
  add_dependencies(${name} gallery_share)
endforeach()

# show_keys, whose key reads wait (the gallery's poll first), as a page checked by
# ASYNCIFY's own assertions (-sASSERTIONS=1) in page-checked/: a wait below a function the
# general list (graphlib_asyncify_remove.json) leaves out stops it at once, which the
# gallery's test would see.
set(_GRAPHLIB_WEB_AS_LINKED ON)
graphlib_add_program(show_keys SOURCES ${PROJECT_SOURCE_DIR}/examples/show_keys.cpp
  PAGE_DIR ${CMAKE_BINARY_DIR}/page-checked/show_keys)
unset(_GRAPHLIB_WEB_AS_LINKED)
target_include_directories(show_keys BEFORE PRIVATE ${GRAPHLIB_STAGED_INCLUDE})
target_link_options(show_keys PRIVATE -sASSERTIONS=1 --profiling-funcs)
add_dependencies(show_keys gallery_share)

# Each example's visit (its font included), printed when its page is made.
foreach(name ${GALLERY_EXAMPLES})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/tools/visit_size.sh -q ${CMAKE_BINARY_DIR}/page/gallery/${name}
            ${name}.wasm ${name}.js index.html page.js page.css font.dat
    VERBATIM)
endforeach()
