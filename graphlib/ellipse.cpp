// ellipse.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void Ellipse(double, double, double, double) {}
}  // namespace graph
