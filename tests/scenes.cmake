# The demonstration's scenes, driven through the headless backend.
graph_test(scenes_test SOURCES scenes_test.cpp LIBS demo pc_core fontfile)

# Golden frames of all twelve scenes; regenerate with: cmake --build build --target golden_frames
graph_test(golden_test SOURCES golden_test.cpp LIBS scene_shots pc_png)
target_compile_definitions(golden_test PRIVATE GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")

# The picture tool run as a program.
find_package(PNG REQUIRED)
graph_test(render_scenes_test SOURCES render_scenes_test.cpp LIBS PNG::PNG)
add_dependencies(render_scenes_test render_scenes)
target_compile_definitions(render_scenes_test PRIVATE RENDER_SCENES="$<TARGET_FILE:render_scenes>")
