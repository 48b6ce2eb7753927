// triangle.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void Triangle(double, double, double, double, double, double) {}
}  // namespace graph
