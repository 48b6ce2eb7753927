// rectangle.cpp - axis-aligned rectangles from two opposite corners.
//
// Outlined: four spans, y1 edge, x1 edge, y2 edge, x2 edge, each with the corners as
// given, so every edge covers both of its ends. Filled: one horizontal Line per row from
// the top, with a 16-bit row counter; the two orders of the y corners end differently
// (y2 > row versus y1 >= row), so with y1 < y2 the row of an integer y2 stays empty
// while with the corners the other way round the row of the larger y is filled.
#include <cmath>

#include "graphlib/internal.h"

namespace graph {

void Rectangle(double x1, double y1, double x2, double y2) {
  if (BackBuffer == nullptr) return;
  if (!FillMode) {
    HLine(x1, x2, y1);
    VLine(y1, y2, x1);
    HLine(x1, x2, y2);
    VLine(y1, y2, x2);
    return;
  }
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;

  // The rows the counter walks, first..last. The counter is 16 bits wide and does not
  // wrap: a bound at or beyond 32767 ends the walk after row 32767.
  int first, last;
  if (y2 >= y1) {
    first = detail::Round16(y1);
    if (!(y2 > first)) return;  // while y2 > row
    last = y2 > 32767.0 ? 32767 : int(std::ceil(y2)) - 1;
  } else {
    first = detail::Round16(y2);
    if (!(y1 >= first)) return;  // while y1 >= row
    last = y1 >= 32767.0 ? 32767 : int(std::floor(y1));
  }
  // Line draws nothing on rows outside 1..MaxY-1, so only the rows between are walked.
  const detail::Target t;
  if (!t.ClipRows(first, last)) return;
  // Each row's Line(x1, row, x2, row) covers the same columns: those between the rounded
  // x1 and x2 that lie in 1..MaxX-1. They are found once and stored row by row.
  const int X1 = detail::Round16(x1), X2 = detail::Round16(x2);
  int lo = X1 < X2 ? X1 : X2, hi = X1 < X2 ? X2 : X1;
  if (t.ClipColumns(lo, hi)) t.Block(first, last, lo, hi);
}

}  // namespace graph
