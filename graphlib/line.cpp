// line.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void Line(double, double, double, double) {}
}  // namespace graph
