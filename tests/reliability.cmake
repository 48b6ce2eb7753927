# Bad inputs given to the real programs (docs/bad-inputs.md lists them with their tests).
graph_test(reliability_test SOURCES programs/reliability_test.cpp LIBS util)
target_compile_definitions(reliability_test PRIVATE GRAPHDEMO_BIN="$<TARGET_FILE:graphdemo>")
add_dependencies(reliability_test graphdemo)
if(TARGET fontsnatch AND TARGET pcvga_drv)
  target_compile_definitions(reliability_test PRIVATE FONTSNATCH_BIN="$<TARGET_FILE:fontsnatch>"
    PCVGA_DRV_FILE="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pcvga.drv")
  add_dependencies(reliability_test fontsnatch pcvga_drv)
endif()
