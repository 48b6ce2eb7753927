# What programs get beyond the old machine's calls: named keys, the clock, pc::Run with
# any callable, blocks of DAC registers.
graph_test(conveniences_test SOURCES conveniences_test.cpp LIBS pc_core)
