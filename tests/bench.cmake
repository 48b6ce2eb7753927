# The benchmarks are built by CI and run once, briefly, so they cannot rot. Nothing
# about their times is checked.
if(TARGET graph_bench)
  set(bench_dir ${CMAKE_CURRENT_BINARY_DIR}/work/graph_bench)
  file(MAKE_DIRECTORY ${bench_dir})
  # Each peer library draws what it is asked to (a peer bound to the other peer's
  # `line` or `polygon` draws nothing or garbage), and so does ours.
  add_test(NAME bench_libraries_plausible COMMAND graph_bench --check
           WORKING_DIRECTORY ${bench_dir})
  add_test(NAME bench_runs_once
           COMMAND graph_bench --benchmark_min_time=0.001 --benchmark_repetitions=1
                   "--benchmark_filter=^(pixel|line|text|clear_copy|scene1|scene2|circle_fill_r10000)/"
           WORKING_DIRECTORY ${bench_dir})
  # Rounds carry their number to the table, which pairs each round's times.
  add_test(NAME bench_table_reads_rounds
           COMMAND sh -c "\"$1\" --rounds=2 --benchmark_min_time=0.001 '--benchmark_filter=^(machine|pixel|clear_copy)/' --benchmark_out=rounds.json --benchmark_out_format=json >/dev/null && python3 \"$2\" rounds.json | grep -q '^| pixel | .* | .* (.*–.*) | [a-zA-Z]* |$' && python3 \"$2\" rounds.json | grep -q '^The machine itself, memset'"
                   sh $<TARGET_FILE:graph_bench> ${PROJECT_SOURCE_DIR}/tools/bench_table.py
           WORKING_DIRECTORY ${bench_dir})
  # --pictures makes the directory it is given, however deep.
  add_test(NAME bench_pictures_make_their_directory
           COMMAND sh -c "rm -rf pictures && \"$1\" --pictures=pictures/new >/dev/null && test -s pictures/new/line_ours.png"
                   sh $<TARGET_FILE:graph_bench>
           WORKING_DIRECTORY ${bench_dir})
endif()

# Whole-number shapes, the library against the reference: the fast paths taken for the
# arguments the demonstration passes.
graph_test(differential_whole_test SOURCES graphlib/differential_whole_test.cpp
           LIBS graphlib pc_core graph_reference_shapes)

# The benchmark table's verdicts, on small made-up runs.
add_test(NAME bench_table_verdicts COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/bench/bench_table_test.py)

# The web build's benchmark harness under node draws the very frames of the native one,
# with every store form and build of the fast shapes each side has (graph_bench_plain
# --check): the WebAssembly-only paths of the library against the native ones. Skipped
# where the web build (tools/web.sh --build-only) or node is missing.
if(TARGET graph_bench_plain)
  set(WEB_BENCH_JS ${PROJECT_SOURCE_DIR}/build-web/bin/graph_bench_plain.js CACHE FILEPATH
      "The web build's benchmark harness, checked against the native one")
  add_test(NAME bench_web_draws_as_native
           COMMAND sh -c "command -v node >/dev/null && test -f \"$2\" || { echo 'no node or no web build' >&2; exit 77; }
node=node; node --no-experimental-fetch -e 0 2>/dev/null && node='node --no-experimental-fetch'
\"$1\" --check >native.txt && $node \"$2\" --check >wasm.txt && diff native.txt wasm.txt"
                   sh $<TARGET_FILE:graph_bench_plain> ${WEB_BENCH_JS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(bench_web_draws_as_native PROPERTIES SKIP_RETURN_CODE 77)
endif()
