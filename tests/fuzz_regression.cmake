# Every file of the fuzz corpora replayed through the fuzzers' own harness, one ctest
# case per file, with whatever compiler builds the rest.
add_executable(fuzz_regression_test fuzz_regression_test.cpp)
target_link_libraries(fuzz_regression_test PRIVATE fuzz_harness GTest::gtest GTest::gtest_main)
target_include_directories(fuzz_regression_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(fuzz_regression_test PRIVATE
  FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")
set(fuzz_regression_dir ${CMAKE_CURRENT_BINARY_DIR}/work/fuzz_regression_test)
file(MAKE_DIRECTORY ${fuzz_regression_dir})
# Listed when ctest runs, so a corpus file added since the build is replayed too. The
# timeout only stops a hang from holding up the suite; no time is asserted.
gtest_discover_tests(fuzz_regression_test WORKING_DIRECTORY ${fuzz_regression_dir}
  DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
