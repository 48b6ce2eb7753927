# Every file of the fuzz corpora replayed through the fuzzers' own harness, one ctest
# case per file, with whatever compiler builds the rest.
add_executable(fuzz_regression_test fuzz/fuzz_regression_test.cpp)
target_link_libraries(fuzz_regression_test PRIVATE fuzz_harness GTest::gtest GTest::gtest_main)
target_include_directories(fuzz_regression_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(fuzz_regression_test PRIVATE
  FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")
# The cases are listed after each link: a corpus file added, changed or removed (the
# folders' times change too) relinks the test, so the next build lists the corpus anew.
file(GLOB fuzz_corpus_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/corpus/*/*)
set_property(TARGET fuzz_regression_test APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/fuzz/corpus/library ${PROJECT_SOURCE_DIR}/fuzz/corpus/fontfile
  ${PROJECT_SOURCE_DIR}/fuzz/corpus/keys ${PROJECT_SOURCE_DIR}/fuzz/corpus/driverfile
  ${PROJECT_SOURCE_DIR}/fuzz/corpus/replay
  ${fuzz_corpus_files})
set(fuzz_regression_dir ${CMAKE_CURRENT_BINARY_DIR}/work/fuzz_regression_test)
file(MAKE_DIRECTORY ${fuzz_regression_dir})
# The timeout only stops a hang from holding up the suite; no time is asserted.
gtest_discover_tests(fuzz_regression_test WORKING_DIRECTORY ${fuzz_regression_dir}
  DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
