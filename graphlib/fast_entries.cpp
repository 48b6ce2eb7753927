// fast_entries.cpp - the entries of each build of the fast shapes, as one table the
// library switches between at start (stores.cpp), and Target::Store on its own as the
// build has it (the wide build stores short and middle runs inline), for the tests of
// every length and alignment.
#include "graphlib/walks.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

void StoreRun(std::uint8_t* p, int n) { Target().Store(p, n); }

const ShapeEntries kBuildEntries = {FastCircle, FastEllipse, FastFilledTriangle, StoreRun};

GRAPH_WIDE_END
}  // namespace graph::detail
