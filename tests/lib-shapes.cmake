# Tests of Circle, Ellipse and Triangle.
add_library(graph_reference_shapes STATIC ${CMAKE_CURRENT_LIST_DIR}/graphlib/reference_shapes.cpp)
target_include_directories(graph_reference_shapes PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(graph_reference_shapes PUBLIC graph_reference)

graph_test(circle_test SOURCES graphlib/circle_test.cpp LIBS graphlib pc_core)
graph_test(ellipse_test SOURCES graphlib/ellipse_test.cpp LIBS graphlib pc_core)
graph_test(triangle_test SOURCES graphlib/triangle_test.cpp LIBS graphlib pc_core)
graph_test(differential_shapes_test SOURCES graphlib/differential_shapes_test.cpp LIBS graphlib pc_core graph_reference_shapes)
# The fast forms' entries at their limits, and the store forms.
graph_test(fast_forms_test SOURCES graphlib/fast_forms_test.cpp LIBS graphlib pc_core graph_reference_shapes)
# The fast shapes' AVX-512 objects define no name the plain code shares (graphlib/walks.h).
if(TARGET graphlib_wide)
  add_test(NAME WideShapes.ObjectsKeepTheirNamesApart
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-wide.sh ${CMAKE_NM} $<TARGET_OBJECTS:graphlib_wide>)
endif()
