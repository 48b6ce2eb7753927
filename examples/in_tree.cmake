# The gallery's examples and the guide's pictures, built in the tree. The examples are
# built against the headers as they are installed (the staged copies, which say
# "graphlib/pc/pc.h") and the tree's libraries, so the tests can run them on every
# build; tools/check-install.sh builds the same sources against a real install.
#
# Each is built twice: example_<name> (bin/examples/<name>) with the interactive platform,
# as a user builds it, and record_<name> with tools/gallery_record.cpp in its place, which
# runs it headless and records its first graphics mode as a GIF. Each recorded run is kept
# in docs/replays/<name>.replay (cmake --build build --target gallery_replays records them
# anew, with the keys below); cmake --build build --target example_gifs replays those files,
# every frame checked, into docs/gallery/<name>.gif and docs/guide/hello.gif.
include(${CMAKE_CURRENT_LIST_DIR}/gallery.cmake)
# The recorded runs' keys: "<frames>:<code>" or "<frames>:0/<scan code>" (see gallery_record).
set(GALLERY_KEYS_bouncing_shapes "280:27")
set(GALLERY_KEYS_palette_cycling "80:27")
set(GALLERY_KEYS_starfield "210:27")
set(GALLERY_KEYS_move_with_keys "10:0/72 42:0/75 122:0/80 150:0/77 190:32 220:27")
set(GALLERY_KEYS_text_scroller "240:27")
set(GALLERY_KEYS_fire "100:27")

add_library(gallery_record STATIC ${PROJECT_SOURCE_DIR}/tools/gallery_record.cpp)
target_link_libraries(gallery_record PUBLIC pc_core)
set(GALLERY_FONT_DIR ${CMAKE_BINARY_DIR}/captured_font)
set(GALLERY_REPLAYS ${PROJECT_SOURCE_DIR}/docs/replays)
add_custom_target(example_gifs VERBATIM)
add_custom_target(gallery_replays VERBATIM)
add_dependencies(example_gifs captured_font)
add_dependencies(gallery_replays captured_font)
# gallery_add_recording(<target> <gif> <replay name> <keys>): how <target>'s run is kept
# (gallery_replays, from the keys) and how its GIF is made again from it (example_gifs).
function(gallery_add_recording target gif replay keys)
  set(file ${GALLERY_REPLAYS}/${replay}.replay)
  add_dependencies(example_gifs ${target})
  add_dependencies(gallery_replays ${target})
  add_custom_command(TARGET gallery_replays POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GALLERY_REPLAYS}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${file}
    COMMAND ${CMAKE_COMMAND} -E env PCSIM_RECORD=${file} "GALLERY_KEYS=${keys}"
            GALLERY_GIF=${CMAKE_BINARY_DIR}/gallery_recorded_${replay}.gif
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY ${GALLERY_FONT_DIR}
    VERBATIM)
  get_filename_component(dir ${gif} DIRECTORY)
  add_custom_command(TARGET example_gifs POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E env GALLERY_GIF=${gif} PCSIM_REPLAY=${file}
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY ${GALLERY_FONT_DIR}
    VERBATIM)
endfunction()
foreach(name ${GALLERY_EXAMPLES})
  foreach(kind example record)
    add_executable(${kind}_${name} ${PROJECT_SOURCE_DIR}/examples/${name}.cpp)
    target_include_directories(${kind}_${name} BEFORE PRIVATE ${GRAPHLIB_STAGED_INCLUDE})
  endforeach()
  target_link_libraries(example_${name} PRIVATE graphlib pc)
  set_target_properties(example_${name} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/examples)
  target_link_libraries(record_${name} PRIVATE graphlib gallery_record)
  gallery_add_recording(record_${name} ${PROJECT_SOURCE_DIR}/docs/gallery/${name}.gif ${name}
    "${GALLERY_KEYS_${name}}")
endforeach()

# guide_pictures: the pictures of docs/guide.md, drawn from its own code blocks.
# cmake --build build --target guide_pictures rewrites docs/guide/*.png.
add_executable(guide_pictures_tool ${PROJECT_SOURCE_DIR}/tools/guide_pictures.cpp)
set_target_properties(guide_pictures_tool PROPERTIES OUTPUT_NAME guide_pictures)
target_link_libraries(guide_pictures_tool PRIVATE graphlib pc_png cli)
add_custom_target(guide_pictures
  COMMAND guide_pictures_tool ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/guide
  WORKING_DIRECTORY ${GALLERY_FONT_DIR}
  VERBATIM)
add_dependencies(guide_pictures captured_font guide_pictures_tool)

# The guide's first program, taken from the guide's own text at every build and compiled
# as the gallery's examples are (the tests run it): guide_first_program, and
# record_guide_first_program whose kept run (docs/replays/hello.replay) example_gifs replays
# into docs/guide/hello.gif.
set(guide_program ${CMAKE_BINARY_DIR}/guide_first_program.cpp)
add_custom_command(OUTPUT ${guide_program}
  COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${PROJECT_SOURCE_DIR}/docs/guide.md -DOUT=${guide_program}
          -P ${PROJECT_SOURCE_DIR}/tools/extract_first_cpp.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/tools/extract_first_cpp.cmake
  VERBATIM)
foreach(target guide_first_program record_guide_first_program)
  add_executable(${target} ${guide_program})
  target_include_directories(${target} BEFORE PRIVATE ${GRAPHLIB_STAGED_INCLUDE})
endforeach()
target_link_libraries(guide_first_program PRIVATE graphlib pc)
target_link_libraries(record_guide_first_program PRIVATE graphlib gallery_record)
set(GALLERY_KEYS_hello "300:27")
gallery_add_recording(record_guide_first_program ${PROJECT_SOURCE_DIR}/docs/guide/hello.gif
  hello "${GALLERY_KEYS_hello}")

# Without the tests, only what a user runs is built by default; the recording builds and
# the picture tool are built when example_gifs or guide_pictures asks for them.
if(NOT GRAPH_TESTS)
  foreach(name ${GALLERY_EXAMPLES} guide_first_program)
    set_target_properties(record_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endforeach()
  set_target_properties(guide_first_program guide_pictures_tool gallery_record
    PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
