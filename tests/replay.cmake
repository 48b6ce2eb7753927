# Recording and replaying runs: the file and its checks on the headless machine, and the
# real programs recorded and replayed as processes.
graph_test(replay_test SOURCES pc/core/replay_test.cpp LIBS pc_core)

# examples/show_keys.cpp, built here from the tree (its includes name the installed
# layout, graphlib/...: a folder that holds the tree under that name stands in for it).
set(REPLAY_EXAMPLE_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/example_include)
file(MAKE_DIRECTORY ${REPLAY_EXAMPLE_INCLUDE})
file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${REPLAY_EXAMPLE_INCLUDE}/graphlib SYMBOLIC)
add_executable(show_keys_example ${PROJECT_SOURCE_DIR}/examples/show_keys.cpp)
target_include_directories(show_keys_example PRIVATE ${REPLAY_EXAMPLE_INCLUDE})
target_link_libraries(show_keys_example PRIVATE graphlib pc)
set_target_properties(show_keys_example PROPERTIES OUTPUT_NAME show_keys
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)

if(TARGET fontsnatch AND TARGET pcvga_drv)
  platform_process_test(replay_runs $<TARGET_FILE:graphdemo> $<TARGET_FILE:fontsnatch>
    $<TARGET_FILE:show_keys_example> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv
    $<TARGET_FILE:replay_tool>)
endif()

find_package(GIF REQUIRED)
graph_test(pc_capture_from_code_test SOURCES pc/capture/from_code_test.cpp LIBS pc_png GIF::GIF)

# The same run in every display: recorded in the window (Xvfb), replayed with no display,
# by replay_tool, in the window and in the terminal display (tmux).
if(TARGET xclose)
  platform_process_test(replay_displays $<TARGET_FILE:graphdemo> $<TARGET_FILE:replay_tool>
    $<TARGET_FILE:xclose>)
endif()
