// circle.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void Circle(double, double, double) {}
}  // namespace graph
