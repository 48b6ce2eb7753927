# graphlib_add_program(NAME SOURCES <file>... [TITLE <text>] [PAGE_DIR <dir>])
#
# A program drawn with graphlib. Natively: the executable NAME, with the package's font.dat
# copied beside it, and the program finding it there (or the installed one) whenever the
# folder it runs in has no font.dat of its own. Under emcmake, with the web build's
# install: the same program as a web page, in PAGE_DIR or else <build>/NAME-page/
# (index.html, NAME.js, NAME.wasm, the page's script and style, font.dat), which any
# static server can host; its title is TITLE, or NAME.
#
# Installed with the package (find_package(graphlib) includes it) and used by the
# project's own page too (web/CMakeLists.txt), so both link with the same options.

get_filename_component(_graphlib_program_dir "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)

# How a program becomes a page: its waits yield to the browser (ASYNCIFY), it runs once
# per module instance (MODULARIZE, a fresh machine for every run; the page calls main),
# the programs' folder is the browser's IndexedDB (IDBFS), the platform's stops are
# exceptions caught by pc::Run.
set(GRAPHLIB_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sENVIRONMENT=web
  -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,ccall,addRunDependency,removeRunDependency
  -lidbfs.js -fexceptions
  # What a visitor downloads, a little smaller: the smallest allocator (the library
  # allocates its back buffer once), 64-bit integers passed as they are, no fallbacks
  # for browsers older than these.
  -sMALLOC=emmalloc -sWASM_BIGINT=1 -sTEXTDECODER=2 -sSUPPORT_ERRNO=0
  # The runtime reads only the settings the page's script gives a module (web/page.js).
  -sINCOMING_MODULE_JS_API=[print,printErr,locateFile,preRun,noInitialRun])
# For programs that draw: the library's own functions that never wait (the rasterizers,
# parsing the settings and replay files, formatting text, reading the font file, the
# containers of the platform's own element types and of strings, writing to standard
# output, the platform's mode switch, text lines, key events, endings and signals, the
# C++ runtime's type checks and errors) are left as they are, since ASYNCIFY's
# instrumenting every function that may sit below a wait costs a tenth of the download.
# Only functions that can never be on the stack when the program yields may be named
# there: no container of a program's own types (whose destructors might wait), and none
# of the recording's wrappers around a key read or a frame copy. A page checked by
# ASYNCIFY's own assertions (show_keys, web/gallery.cmake) holds the list to that.
set(GRAPHLIB_WEB_DRAWING_LINK_OPTIONS
  "-sASYNCIFY_REMOVE=@${_graphlib_program_dir}/graphlib_asyncify_remove.json")
set(GRAPHLIB_WEB_DRAWING_LINK_DEPENDS "${_graphlib_program_dir}/graphlib_asyncify_remove.json")
# What a visitor downloads, smaller still, once the page is linked: the WebAssembly
# optimised once more (ASYNCIFY's instrumenting leaves work for a second round; -O3, so
# nothing runs slower) and the JavaScript's local names shortened (terser: the loader's
# module, its exports and what the page's script reads keep their names, being properties
# or strings). Without the tools at hand the page is as linked, only larger.
find_program(GRAPHLIB_WASM_OPT wasm-opt)
find_program(GRAPHLIB_TERSER terser)
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs)
  # Debian's emscripten optimises a page's JavaScript under node, and Debian's terser runs
  # there: both find their modules (acorn, commander, ...) only in Debian's module folder
  # when told where it is.
  set(GRAPHLIB_NODE_ENV "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
else()
  set(GRAPHLIB_NODE_ENV "")
endif()
function(graphlib_web_shrink target)
  if(_GRAPHLIB_WEB_AS_LINKED)  # a page whose functions keep their names (the project's checks)
    return()
  endif()
  set(out "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>")
  if(GRAPHLIB_WASM_OPT)
    add_custom_command(TARGET ${target} POST_BUILD
      # The instruction sets the library is built for (its -msimd128 -mbulk-memory
      # -mnontrapping-fptoint), which the linked file no longer names.
      COMMAND "${GRAPHLIB_WASM_OPT}" -O3 --enable-simd --enable-bulk-memory
              --enable-nontrapping-float-to-int "${out}.wasm" -o "${out}.wasm"
      VERBATIM)
  endif()
  if(GRAPHLIB_TERSER)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${GRAPHLIB_NODE_ENV} "${GRAPHLIB_TERSER}" "${out}.js" --compress --mangle
              -o "${out}.js"
      VERBATIM)
  endif()
endfunction()

# The name NAME.js defines for the page: NAME with a capital first letter, anything but
# letters, digits and _ made _.
function(graphlib_web_module_name out name)
  string(MAKE_C_IDENTIFIER "${name}" id)
  string(SUBSTRING "${id}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${id}" 1 -1 rest)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

function(graphlib_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TITLE;PAGE_DIR" "SOURCES")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "graphlib_add_program(${name}): no SOURCES given")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "graphlib_add_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TITLE)
    set(arg_TITLE "${name}")
  endif()
  set(share "${GRAPHLIB_DATA_DIR}")  # set by graphlibConfig.cmake
  set(font "${share}/font.dat")

  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE graphlib::graphlib graphlib::interactive)
  if(NOT EMSCRIPTEN)
    # The fallbacks, named before main: beside the program, then the installed font.
    set(GRAPHLIB_INSTALLED_FONT "${font}")
    configure_file("${_graphlib_program_dir}/graphlib_font.cpp.in"
      "${CMAKE_CURRENT_BINARY_DIR}/${name}_graphlib_font.cpp" @ONLY)
    target_sources(${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${name}_graphlib_font.cpp")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${font}" "$<TARGET_FILE_DIR:${name}>/font.dat"
      VERBATIM)
    return()
  endif()

  if(NOT EXISTS "${share}/page/index.html.in")
    message(FATAL_ERROR "graphlib_add_program(${name}): this graphlib is not the web build's "
      "(no ${share}/page); install the web build (tools/web.sh) and point CMAKE_PREFIX_PATH at it")
  endif()
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${name}-page")
  if(arg_PAGE_DIR)
    get_filename_component(page "${arg_PAGE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  graphlib_web_module_name(module "${name}")
  target_compile_options(${name} PRIVATE -fexceptions)
  target_link_options(${name} PRIVATE ${GRAPHLIB_WEB_LINK_OPTIONS}
    ${GRAPHLIB_WEB_DRAWING_LINK_OPTIONS} -sEXPORT_NAME=${module})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${GRAPHLIB_WEB_DRAWING_LINK_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page}")
  graphlib_web_shrink(${name})
  if(GRAPHLIB_NODE_ENV)
    set_target_properties(${name} PROPERTIES CXX_LINKER_LAUNCHER "${GRAPHLIB_NODE_ENV}")
  endif()
  set(PAGE_TITLE "${arg_TITLE}")
  string(REPLACE "&" "&amp;" PAGE_TITLE "${PAGE_TITLE}")  # the title as HTML text
  string(REPLACE "<" "&lt;" PAGE_TITLE "${PAGE_TITLE}")
  string(REPLACE ">" "&gt;" PAGE_TITLE "${PAGE_TITLE}")
  string(REPLACE "\"" "&quot;" PAGE_TITLE "${PAGE_TITLE}")
  set(PAGE_CONFIG "{ programs: [{ name: '${name}', module: '${module}' }], driver: false, font: 'font.dat' }")
  set(PAGE_FIRST_PROGRAM "${name}")
  set(PAGE_ABOUT "")
  configure_file("${share}/page/index.html.in" "${page}/index.html" @ONLY)
  foreach(file page/page.js page/page.css font.dat)
    get_filename_component(base "${file}" NAME)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${share}/${file}" "${page}/${base}"
      VERBATIM)
    # A newer page or font (a new install) makes the page again, not only a new program.
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${share}/${file}")
  endforeach()
endfunction()
