# The PC stand-in: unit tests on the headless backend and on the pieces of the
# interactive backends, and process tests that run the real binaries.

graph_test(machine_test SOURCES pc/core/machine_test.cpp LIBS pc_core)
graph_test(picture_test SOURCES pc/shared/picture_test.cpp LIBS pc_core)
# The page's key names are pure C++, tried here as well as in the page.
graph_test(keymap_test SOURCES pc/shared/keymap_test.cpp
  ${PROJECT_SOURCE_DIR}/pc/backends/web/page_keys.cpp LIBS pc_core)
graph_test(pacing_test SOURCES pc/shared/pacing_test.cpp LIBS pc_core)
graph_test(hotkeys_test SOURCES pc/shared/hotkeys_test.cpp LIBS pc_core)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
graph_test(capture_test SOURCES pc/capture/capture_test.cpp LIBS pc_png GIF::GIF PNG::PNG)
find_package(SDL2 REQUIRED)
graph_test(tty_test SOURCES pc/tty/tty_test.cpp LIBS pc)
graph_test(window_test SOURCES pc/backends/window_test.cpp LIBS pc SDL2::SDL2)
add_dependencies(tty_test pcprobe)
graph_test(terminal_display_test SOURCES pc/backends/terminal_display_test.cpp LIBS pc PkgConfig::SIXEL
  PNG::PNG ZLIB::ZLIB)
graph_test(settings_test SOURCES pc/core/settings_test.cpp LIBS pc)
target_compile_definitions(tty_test PRIVATE PCPROBE="$<TARGET_FILE:pcprobe>")

# Helper programs of the process tests, kept out of bin/.
set(PLATFORM_TEST_BIN ${CMAKE_CURRENT_BINARY_DIR}/bin)
add_executable(pcprobe platform/pcprobe.cpp)
target_link_libraries(pcprobe PRIVATE pc)
set_target_properties(pcprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PLATFORM_TEST_BIN})

add_executable(panecells platform/panecells.cpp)
set_target_properties(panecells PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PLATFORM_TEST_BIN})

find_package(X11)
if(X11_FOUND)
  add_executable(xclose platform/xclose.cpp)
  target_link_libraries(xclose PRIVATE X11::X11)
  set_target_properties(xclose PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PLATFORM_TEST_BIN})
endif()

# platform_process_test(name script args...): a shell script; status 77 is a skip.
function(platform_process_test name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/work/${name})
  file(MAKE_DIRECTORY ${dir})
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/platform/${name}.sh ${ARGN}
           WORKING_DIRECTORY ${dir})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endfunction()

platform_process_test(demo_nodisplay $<TARGET_FILE:graphdemo> $<TARGET_FILE:pcprobe>)
platform_process_test(demo_interrupt $<TARGET_FILE:graphdemo>)
platform_process_test(terminal_tmux $<TARGET_FILE:graphdemo> $<TARGET_FILE:pcprobe>
                      $<TARGET_FILE:panecells>)
platform_process_test(terminal_xterm $<TARGET_FILE:graphdemo> $<TARGET_FILE:pcprobe>)
platform_process_test(terminal_sixels $<TARGET_FILE:graphdemo> $<TARGET_FILE:pcprobe>)
platform_process_test(terminal_tmux_rgb $<TARGET_FILE:pcprobe>)
platform_process_test(terminal_keys $<TARGET_FILE:pcprobe>)
platform_process_test(terminal_record_end $<TARGET_FILE:pcprobe>)
platform_process_test(window_probe $<TARGET_FILE:pcprobe>)
platform_process_test(window_demo $<TARGET_FILE:graphdemo>)
platform_process_test(window_capture $<TARGET_FILE:graphdemo>)
platform_process_test(window_fullscreen $<TARGET_FILE:pcprobe>)
if(X11_FOUND)
  platform_process_test(window_stop $<TARGET_FILE:graphdemo> $<TARGET_FILE:xclose>)
  platform_process_test(window_record_end $<TARGET_FILE:pcprobe> $<TARGET_FILE:xclose>)
endif()
if(TARGET fontsnatch AND TARGET pcvga_drv)
  platform_process_test(window_lost $<TARGET_FILE:graphdemo> $<TARGET_FILE:fontsnatch>
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv)
endif()

# How long a refresh of the window takes on the CPU (not a test: run it by hand).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(present_bench platform/present_bench.cpp)
  target_link_libraries(present_bench PRIVATE pc benchmark::benchmark)
  target_include_directories(present_bench PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(present_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PLATFORM_TEST_BIN})
endif()

# What the terminal display costs in the terminal it runs in (not a test: run it by hand).
add_executable(terminal_bench platform/terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE pc scene_shots)
target_include_directories(terminal_bench PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(terminal_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PLATFORM_TEST_BIN})
