# The command line of every program and tool.
graph_test(cli_test SOURCES programs/cli_test.cpp LIBS)
add_dependencies(cli_test graphdemo fontsnatch render_scenes glyph_sheet mkdriver)
target_compile_definitions(cli_test PRIVATE
  GRAPHDEMO_BIN="$<TARGET_FILE:graphdemo>" FONTSNATCH_BIN="$<TARGET_FILE:fontsnatch>"
  RENDER_SCENES_BIN="$<TARGET_FILE:render_scenes>" GLYPH_SHEET_BIN="$<TARGET_FILE:glyph_sheet>"
  MKDRIVER_BIN="$<TARGET_FILE:mkdriver>" GRAPH_VERSION="${PROJECT_VERSION}")
if(TARGET graph_bench)
  add_dependencies(cli_test graph_bench)
  target_compile_definitions(cli_test PRIVATE GRAPH_BENCH_BIN="$<TARGET_FILE:graph_bench>")
endif()
