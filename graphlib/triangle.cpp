// triangle.cpp - Triangle: a scanline fill of horizontal Lines, then the outline.
//
// The fill walks two x positions down the triangle, one row at a time, each advanced by
// its slope (change of x per row) before the row is drawn. The unrounded y values decide
// which corner is top, middle or bottom and which form runs; every position, difference
// and row number comes from the rounded corners. A fill row is a horizontal Line between
// whole numbers, stored directly as one clipped span; the outline goes through Line.
#include <algorithm>
#include <cmath>
#include <utility>

#include "graphlib/internal.h"

namespace graph {

namespace {

// 16-bit signed difference of two rounded coordinates (wraps, as 16-bit arithmetic does).
std::int16_t Diff16(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a - b); }

// One fill row: Line between the two rounded positions on that row, a span of whole
// numbers (the row is a rounded corner's y or between two, so 16-bit). Rows outside
// 1..MaxY-1 fail Line's screen test whatever their columns, so the fill loops skip them:
// above the screen they only advance the positions, below it they end the fill.
void FillRow(const Target& t, double xa, double xb, int row) {
  t.Row(RoundLib(xa), RoundLib(xb), row);
}

struct Corner {
  double y;          // as given: decides the order
  std::int16_t X, Y; // rounded: used for everything else
};

// General form: three pairwise different y. The long edge runs T to B, the short edge
// T to M and then M to B; on row yM itself the short edge does not move.
void FillGeneral(const Target& target, const Corner& c1, const Corner& c2, const Corner& c3) {
  const Corner* t = &c1;
  const Corner* m = &c2;
  const Corner* b = &c3;
  // Order by the real y; no two are equal here.
  if (m->y < t->y) std::swap(t, m);
  if (b->y < m->y) std::swap(m, b);
  if (m->y < t->y) std::swap(t, m);

  auto slope = [](std::int16_t dx, std::int16_t dy) {
    return dx != 0 && dy != 0 ? double(dx) / double(dy) : 0.0;
  };
  const double sTB = slope(Diff16(b->X, t->X), Diff16(b->Y, t->Y));
  const double sTM = slope(Diff16(m->X, t->X), Diff16(m->Y, t->Y));
  const double sMB = slope(Diff16(b->X, m->X), Diff16(b->Y, m->Y));

  double xl = t->X;
  double xs = t->X;
  // An int counter: the last row may be 32767, where a 16-bit counter would wrap.
  const int last = std::min<int>(b->Y, target.by - 1);
  for (int row = t->Y; row <= last; ++row) {
    if (row < m->Y) xs = xs + sTM;
    if (row > m->Y) xs = xs + sMB;
    xl = xl + sTB;
    if (row > 0) FillRow(target, xl, xs, row);
  }
}

// Flat form: two corners share a y. Positions a and b start where the case says and
// step by the slope of their edge, (aX - aToX) / (aY - aToY) and likewise for b; rows
// first..last, both included.
void FillFlat(const Target& t, double a, std::int16_t aX, std::int16_t aY, std::int16_t aToX,
              std::int16_t aToY, double b, std::int16_t bX, std::int16_t bY,
              std::int16_t bToX, std::int16_t bToY, int first, int last) {
  // An empty range computes no slope; a non-empty one has a rounded y difference
  // that is not zero, so nothing is divided by zero.
  if (last < first) return;
  const double stepA = double(Diff16(aX, aToX)) / double(Diff16(aY, aToY));
  const double stepB = double(Diff16(bX, bToX)) / double(Diff16(bY, bToY));
  last = std::min(last, t.by - 1);
  for (int row = first; row <= last; ++row) {
    a = a + stepA;
    b = b + stepB;
    if (row > 0) FillRow(t, a, b, row);
  }
}

}  // namespace

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2) || std::isnan(x3) ||
      std::isnan(y3))
    return;  // NaN draws nothing
  const std::int16_t X1 = RoundLib(x1), Y1 = RoundLib(y1);
  const std::int16_t X2 = RoundLib(x2), Y2 = RoundLib(y2);
  const std::int16_t X3 = RoundLib(x3), Y3 = RoundLib(y3);

  if (FillMode) {
    const Target t;
    if (y1 != y2 && y1 != y3 && y2 != y3) {
      FillGeneral(t, {y1, X1, Y1}, {y2, X2, Y2}, {y3, X3, Y3});
    } else if (y1 < y3 && y2 < y3) {  // A: apex corner 3, below
      FillFlat(t, X2, X2, Y2, X3, Y3, X1, X1, Y1, X3, Y3, Y1, Y3 - 1);
    } else if (y1 < y2 && y3 < y2) {  // B: apex corner 2, below
      FillFlat(t, X1, X1, Y1, X2, Y2, X3, X3, Y3, X2, Y2, Y3, Y2 - 1);
    } else if (y3 < y1 && y2 < y1) {  // C: apex corner 1, below
      FillFlat(t, X3, X3, Y3, X1, Y1, X2, X2, Y2, X1, Y1, Y2, Y1 - 1);
    } else if (y1 > y3 && y2 > y3) {  // D: apex corner 3, above
      FillFlat(t, X3, X2, Y2, X3, Y3, X3, X1, Y1, X3, Y3, Y3, Y1 - 1);
    } else if (y3 > y2 && y1 > y2) {  // E: apex corner 2, above
      FillFlat(t, X2, X3, Y3, X2, Y2, X2, X1, Y1, X2, Y2, Y2, Y1 - 1);
    } else if (y2 > y1 && y3 > y1) {  // F: apex corner 1, above
      FillFlat(t, X1, X2, Y2, X1, Y1, X1, X3, Y3, X1, Y1, Y1, Y3 - 1);
    }
    // Three equal y: no row is filled.
  }

  Line(x1, y1, x2, y2);
  Line(x2, y2, x3, y3);
  Line(x3, y3, x1, y1);
}

}  // namespace graph
