// circle.cpp - Circle: the midpoint circle with a 16-bit decision term.
//
// One octant is walked from the top of the circle, (0, R), until x catches up with y;
// each step is mirrored into all eight octants. The centre is never rounded: every
// point or span end is the real centre plus an integer offset, so PutPixel and HLine
// round and clip each one themselves (a centre at .5 need not come out symmetric).
#include <cmath>

#include "graphlib/internal.h"

namespace graph {

namespace {

// The radius rounded halves-to-even, keeping only the low 16 bits of the rounded value.
// fmod is exact, so this holds for every finite real. An infinite radius counts as 0,
// the limit of the low bits of ever larger whole numbers (all zero from 2^68 on).
std::int16_t RoundRadius(double r) {
  if (!std::isfinite(r)) return 0;
  const double low = std::fmod(std::nearbyint(r), 65536.0);  // in (-65536, 65536)
  return static_cast<std::int16_t>(static_cast<int>(low));   // wraps modulo 2^16
}

// 16-bit signed arithmetic: the sum is formed in int and wrapped. Wrapping once at the
// end gives the same low 16 bits as wrapping every partial sum.
std::int16_t Wrap16(int v) { return static_cast<std::int16_t>(v); }

void PlotOutline(double xc, double yc, int x, int y) {
  PutPixel(xc + x, yc + y);
  PutPixel(xc - x, yc + y);
  PutPixel(xc + x, yc - y);
  PutPixel(xc - x, yc - y);
  PutPixel(xc + y, yc + x);
  PutPixel(xc - y, yc + x);
  PutPixel(xc + y, yc - x);
  PutPixel(xc - y, yc - x);
}

void PlotFilled(double xc, double yc, int x, int y) {
  HLine(xc + x, xc - x, yc + y);
  HLine(xc + x, xc - x, yc - y);
  HLine(xc + y, xc - y, yc + x);
  HLine(xc + y, xc - y, yc - x);
}

}  // namespace

void Circle(double xc, double yc, double r) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;  // NaN draws nothing
  const std::int16_t R = RoundRadius(r);
  std::int16_t d = Wrap16(1 - R);
  std::int16_t x = 0;
  std::int16_t y = R;
  // x grows by one per step and y never grows, so x >= y is reached with x <= 32767:
  // the loop ends after at most 32768 steps and x never wraps.
  for (;;) {
    if (FillMode)
      PlotFilled(xc, yc, x, y);
    else
      PlotOutline(xc, yc, x, y);
    if (x >= y) break;
    x = Wrap16(x + 1);
    if (d < 0) {
      d = Wrap16(d + 2 * x + 1);  // midpoint inside: stay on this row
    } else {
      y = Wrap16(y - 1);           // midpoint outside or on: step inwards
      d = Wrap16(d + 2 * (x - y) + 1);
    }
  }
}

}  // namespace graph
