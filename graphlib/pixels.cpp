// pixels.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
std::int16_t RoundLib(double) { return 0; }
void PutPixel(double, double) {}
void HLine(double, double, double) {}
void VLine(double, double, double) {}
}  // namespace graph
