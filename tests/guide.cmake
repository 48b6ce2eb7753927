# What programs get beyond the old machine's calls: named keys, the clock, pc::Run with
# any callable, blocks of DAC registers.
graph_test(conveniences_test SOURCES pc/core/conveniences_test.cpp LIBS pc_core)

# Each example of the gallery run to its end without a display: piped keys for the build a
# user makes, the scripted keys of its recording for the gallery's (examples/in_tree.cmake).
foreach(name ${GALLERY_EXAMPLES})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/gallery_${name})
  file(MAKE_DIRECTORY ${dir})
  set(lines)
  if(name STREQUAL "move_with_keys")
    set(lines "move_with_keys: gems caught: 0" "move_with_keys: gems caught: 1")
  endif()
  add_test(NAME Gallery.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/gallery_example.sh ${name}
            $<TARGET_FILE:example_${name}> $<TARGET_FILE:record_${name}> "${GALLERY_KEYS_${name}}"
            $<TARGET_FILE:fontsnatch> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv ${lines}
    WORKING_DIRECTORY ${dir})
  set_tests_properties(Gallery.${name} PROPERTIES TIMEOUT 120)
endforeach()

# The gallery's GIFs and the guide's are what their kept runs show (docs/replays/).
foreach(name ${GALLERY_EXAMPLES} hello)
  set(recorder record_${name})
  set(gif ${PROJECT_SOURCE_DIR}/docs/gallery/${name}.gif)
  if(name STREQUAL "hello")
    set(recorder record_guide_first_program)
    set(gif ${PROJECT_SOURCE_DIR}/docs/guide/hello.gif)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/gallery_replay_${name})
  file(MAKE_DIRECTORY ${dir})
  add_test(NAME Gallery.${name}.FromKeptReplay
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/gallery_replay.sh ${name}
            $<TARGET_FILE:${recorder}> ${PROJECT_SOURCE_DIR}/docs/replays/${name}.replay ${gif}
            $<TARGET_FILE:fontsnatch> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
    WORKING_DIRECTORY ${dir})
  set_tests_properties(Gallery.${name}.FromKeptReplay PROPERTIES TIMEOUT 120)
endforeach()

# The guide's first program, taken from the guide's own text at every build
# (examples/in_tree.cmake), run to its end with piped keys: the guide cannot go stale.
set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/guide_first_program)
file(MAKE_DIRECTORY ${dir})
add_test(NAME Guide.FirstProgramRunsAsWritten
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/gallery_example.sh hello
          $<TARGET_FILE:guide_first_program> $<TARGET_FILE:record_guide_first_program>
          "${GALLERY_KEYS_hello}"
          $<TARGET_FILE:fontsnatch>
          ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
  WORKING_DIRECTORY ${dir})

# The guide's pictures are what its code blocks draw.
set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/guide_pictures)
file(MAKE_DIRECTORY ${dir})
add_test(NAME Guide.PicturesAreWhatTheirCodeDraws
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide_pictures.sh $<TARGET_FILE:guide_pictures_tool>
          ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/guide
          $<TARGET_FILE:fontsnatch> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
  WORKING_DIRECTORY ${dir})

# The figures the guide states, from the library itself.
graph_test(guide_figures_test SOURCES docs/guide_figures_test.cpp LIBS graphlib pc_core)
