// rectangle.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void Rectangle(double, double, double, double) {}
}  // namespace graph
