# The demonstration's scenes, driven through the headless backend.
graph_test(scenes_test SOURCES scenes_test.cpp LIBS demo pc_core fontfile)

# Golden frames of all twelve scenes; regenerate with: build/bin/render_scenes --golden tests/golden
graph_test(golden_test SOURCES golden_test.cpp LIBS scene_shots pc_png)
target_compile_definitions(golden_test PRIVATE GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")
