# Recording and replaying runs: the file and its checks on the headless machine, and the
# real programs recorded and replayed as processes.
graph_test(replay_test SOURCES replay_test.cpp LIBS pc_core)
