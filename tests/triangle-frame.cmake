# Triangles whose corners round into the frame, against the literal transcription.
graph_test(differential_triangle_test SOURCES graphlib/differential_triangle_test.cpp LIBS graphlib pc_core graph_reference_shapes)
