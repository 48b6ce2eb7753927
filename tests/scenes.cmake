# The demonstration's scenes, driven through the headless backend.
graph_test(scenes_test SOURCES programs/scenes_test.cpp LIBS demo pc_core fontfile)

# Golden frames of all twelve scenes; regenerate with: cmake --build build --target golden_frames
graph_test(golden_test SOURCES programs/golden_test.cpp LIBS scene_shots pc_png)
target_compile_definitions(golden_test PRIVATE GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")

# The picture tool run as a program.
find_package(PNG REQUIRED)
graph_test(render_scenes_test SOURCES programs/render_scenes_test.cpp LIBS PNG::PNG)
add_dependencies(render_scenes_test render_scenes)
target_compile_definitions(render_scenes_test PRIVATE RENDER_SCENES="$<TARGET_FILE:render_scenes>")

# The demonstration in a real window under Xvfb (skipped, status 77, without the tools).
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/platform/lib.sh)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/scenes_window)
  file(MAKE_DIRECTORY ${dir})
  add_test(NAME scenes_window
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/programs/scenes_window.sh $<TARGET_FILE:graphdemo>
                   $<TARGET_FILE:fontsnatch> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
           WORKING_DIRECTORY ${dir})
  set_tests_properties(scenes_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
