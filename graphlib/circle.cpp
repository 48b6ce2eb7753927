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

void PlotOutline(const Target& t, double xc, double yc, int x, int y) {
  t.Pixel(xc + x, yc + y);
  t.Pixel(xc - x, yc + y);
  t.Pixel(xc + x, yc - y);
  t.Pixel(xc - x, yc - y);
  t.Pixel(xc + y, yc + x);
  t.Pixel(xc - y, yc + x);
  t.Pixel(xc + y, yc - x);
  t.Pixel(xc - y, yc - x);
}

// The filled plot step is four spans: rows yc +- y with ends xc +- x, rows yc +- x with
// ends xc +- y. While y stays the same the first two only widen on the same rows, so each
// is drawn once, with the widest ends, when y is about to change or the walk ends: the
// pixels are the same, the stores far fewer.
void SpansAcross(const Target& t, double xc, double yc, int x, int y) {  // rows yc +- x
  t.Span(xc + y, xc - y, yc + x);
  t.Span(xc + y, xc - y, yc - x);
}
void SpansAlong(const Target& t, double xc, double yc, int x, int y) {  // rows yc +- y
  t.Span(xc + x, xc - x, yc + y);
  t.Span(xc + x, xc - x, yc - y);
}

// Whether no point or span of the rest of the walk can reach a row on the screen, when
// the point (x, y) is next. Later steps have x' >= x and x' - 1 <= y' <= y (the walk goes
// on only while x' < y', and its last step moves x by one), so the rows yc + x' and
// yc + y' lie in [yc + x - 1, yc + y] and the rows yc - x', yc - y' in
// [yc - y, yc - x + 1]. A row is drawn only strictly between 0 and MaxY.
bool RowsGone(const Target& t, double yc, int x, int y) {
  const bool below = yc + (x - 1) >= t.byr || yc + y <= 0;
  const bool above = yc - y >= t.byr || yc - (x - 1) <= 0;
  return below && above;
}

}  // namespace

void Circle(double xc, double yc, double r) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;  // NaN draws nothing
  const std::int16_t R = RoundRadius(r);
  std::int16_t d = Wrap16(1 - R);
  std::int16_t x = 0;
  std::int16_t y = R;
  const bool filled = FillMode;
  const Target t;
  // The bounds of RowsGone need y >= x - 1, which a negative R does not meet.
  if (R >= 0 && RowsGone(t, yc, x, y)) return;
  // x grows by one per step and y never grows, so x >= y is reached with x <= 32767:
  // the loop ends after at most 32768 steps and x never wraps.
  for (;;) {
    if (filled)
      SpansAcross(t, xc, yc, x, y);
    else
      PlotOutline(t, xc, yc, x, y);
    if (x >= y) {
      if (filled) SpansAlong(t, xc, yc, x, y);
      break;
    }
    x = Wrap16(x + 1);
    if (d < 0) {
      d = Wrap16(d + 2 * x + 1);  // midpoint inside: stay on this row
    } else {
      if (filled) SpansAlong(t, xc, yc, x - 1, y);  // the widest span of this y
      y = Wrap16(y - 1);                          // midpoint outside or on: step inwards
      d = Wrap16(d + 2 * (x - y) + 1);
      if (RowsGone(t, yc, x, y)) break;  // only off-screen rows are left
    }
  }
}

}  // namespace graph
