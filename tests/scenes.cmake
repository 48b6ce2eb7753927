# The demonstration's scenes, driven through the headless backend.
graph_test(scenes_test SOURCES scenes_test.cpp LIBS demo pc_core fontfile)
