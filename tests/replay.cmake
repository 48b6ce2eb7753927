# Recording and replaying runs: the file and its checks on the headless machine, and the
# real programs recorded and replayed as processes.
graph_test(replay_test SOURCES pc/core/replay_test.cpp LIBS pc_core)

# examples/show_keys.cpp, built here against the headers as installed (the staged copies,
# examples/in_tree.cmake), as the gallery's examples are.
add_executable(show_keys_example ${PROJECT_SOURCE_DIR}/examples/show_keys.cpp)
target_include_directories(show_keys_example BEFORE PRIVATE ${GRAPHLIB_STAGED_INCLUDE})
target_link_libraries(show_keys_example PRIVATE graphlib pc)
set_target_properties(show_keys_example PROPERTIES OUTPUT_NAME show_keys
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)

if(TARGET fontsnatch AND TARGET pcvga_drv)
  platform_process_test(replay_runs $<TARGET_FILE:graphdemo> $<TARGET_FILE:fontsnatch>
    $<TARGET_FILE:show_keys_example> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
    $<TARGET_FILE:replay_tool> $<TARGET_FILE:example_move_with_keys>)
endif()

find_package(GIF REQUIRED)
graph_test(pc_capture_from_code_test SOURCES pc/capture/from_code_test.cpp LIBS pc_png GIF::GIF)

# The same run in every display: recorded in the window (Xvfb), replayed with no display,
# by replay_tool, in the window and in the terminal display (tmux). (Its name marks it as
# a window test: tools/sanitize.sh runs those without the leak check.)
if(TARGET xclose)
  platform_process_test(replay_from_window $<TARGET_FILE:graphdemo> $<TARGET_FILE:replay_tool>
    $<TARGET_FILE:xclose>)
endif()

# Replays kept in the repository, made by one build, replayed by every build.
if(TARGET fontsnatch AND TARGET pcvga_drv)
  platform_process_test(replay_kept $<TARGET_FILE:graphdemo> $<TARGET_FILE:fontsnatch>
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv ${PROJECT_SOURCE_DIR}/tests/replays
    $<TARGET_FILE:replay_tool> ${PROJECT_SOURCE_DIR})
endif()
