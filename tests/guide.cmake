# What programs get beyond the old machine's calls: named keys, the clock, pc::Run with
# any callable, blocks of DAC registers.
graph_test(conveniences_test SOURCES conveniences_test.cpp LIBS pc_core)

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
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gallery_example.sh ${name}
            $<TARGET_FILE:example_${name}> $<TARGET_FILE:record_${name}> "${GALLERY_KEYS_${name}}"
            $<TARGET_FILE:fontsnatch> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv ${lines}
    WORKING_DIRECTORY ${dir})
  set_tests_properties(Gallery.${name} PROPERTIES TIMEOUT 120)
endforeach()
