# The graphics driver stand-in, its driver file, and the capture tool.
set(PCVGA_DRV_FILE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv)

graph_test(bgi_test SOURCES programs/bgi_test.cpp LIBS bgi pc_core)
target_compile_definitions(bgi_test PRIVATE
  PCVGA_DRV_FILE="${PCVGA_DRV_FILE}"
  FONT_TEXT_FILE="${PROJECT_SOURCE_DIR}/bgi/font8x8.txt"
  MKDRIVER_BIN="$<TARGET_FILE:mkdriver>")
add_dependencies(bgi_test pcvga_drv mkdriver)

graph_test(fontsnatch_test SOURCES programs/fontsnatch_test.cpp LIBS capture bgi graphlib pc_core)
target_compile_definitions(fontsnatch_test PRIVATE
  PCVGA_DRV_FILE="${PCVGA_DRV_FILE}"
  FONTSNATCH_BIN="$<TARGET_FILE:fontsnatch>")
add_dependencies(fontsnatch_test pcvga_drv fontsnatch)
