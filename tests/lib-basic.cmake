# Tests of the pixel, span, line, rectangle and text primitives.
add_library(graph_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/graphlib/reference.cpp)
target_include_directories(graph_reference PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(graph_reference PUBLIC fontfile)

graph_test(pixels_test SOURCES graphlib/pixels_test.cpp LIBS graphlib pc_core graph_reference)
graph_test(line_test SOURCES graphlib/line_test.cpp LIBS graphlib pc_core graph_reference)
graph_test(differential_test SOURCES graphlib/differential_test.cpp LIBS graphlib pc_core graph_reference)
graph_test(rectangle_test SOURCES graphlib/rectangle_test.cpp LIBS graphlib pc_core)
graph_test(text_test SOURCES graphlib/text_test.cpp LIBS graphlib pc_core)
