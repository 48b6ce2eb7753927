# The documentation's references to tests stay true.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME docs_named_tests_exist
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/docs/named_tests_test.py
            ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
endif()

# The commands in tools/ answer --help and refuse unknown options before doing anything.
if(Python3_FOUND)
  add_test(NAME tools_answer_help
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/help_test.py
            ${PROJECT_SOURCE_DIR})
endif()
