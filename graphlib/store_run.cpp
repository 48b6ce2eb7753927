// store_run.cpp - Target::Store on its own, as each build of the fast forms has it (the
// wide build stores short and middle runs inline), for the tests of every length and
// alignment.
#include "graphlib/walks.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

void StoreRun(std::uint8_t* p, int n) { Target().Store(p, n); }

GRAPH_WIDE_END
}  // namespace graph::detail
