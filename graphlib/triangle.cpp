// triangle.cpp - Triangle: a scanline fill of horizontal Lines, then the outline.
//
// The fill walks two x positions down the triangle, one row at a time, each advanced by
// its slope (change of x per row) before the row is drawn. The unrounded y values decide
// which corner is top, middle or bottom and which form runs; every position, difference
// and row number comes from the rounded corners. A fill row is a horizontal Line between
// whole numbers, stored as one clipped span; the outline is three Lines, drawn over the
// fill.
//
// The fill and outline below are the rule, and they draw whatever the fast form
// (triangle_fast.cpp, for triangles in the frame) declines.
#include <cmath>

#include "graphlib/internal.h"
#include "graphlib/walks.h"

namespace graph {

namespace {

using detail::TriangleCorner;
using detail::TriangleFill;

// 16-bit signed difference of two rounded coordinates (wraps, as 16-bit arithmetic does).
double Diff16(std::int16_t a, std::int16_t b) { return std::int16_t(a - b); }

// General form: three pairwise different y, T, M and B in the order of the real y. The
// long edge runs T to B (q), the short edge T to M and then M to B (p); on row yM itself
// the short edge does not move. A slope whose x or y difference is 0 stays 0.
TriangleFill GeneralFill(const TriangleCorner& t, const TriangleCorner& m,
                         const TriangleCorner& b) {
  auto slope = [](double dx, double dy) { return dx != 0 && dy != 0 ? dx / dy : 0.0; };
  TriangleFill f;
  f.p = f.q = t.X;
  f.pAbove = slope(Diff16(m.X, t.X), Diff16(m.Y, t.Y));
  f.pAt = 0.0;
  f.pBelow = slope(Diff16(b.X, m.X), Diff16(b.Y, m.Y));
  f.qStep = slope(Diff16(b.X, t.X), Diff16(b.Y, t.Y));
  f.first = t.Y;
  f.mid = m.Y;
  f.last = b.Y;
  return f;
}

// Flat form: two corners share a y; the third, the apex, lies below or above them. The
// six cases, tested in this order (corners 0..2 here): a starts at corner aStart and
// steps by (X[aFrom] - X[aTo]) / (Y[aFrom] - Y[aTo]), b likewise; rows
// Y[firstRow] .. Y[lastRow] - 1.
struct FlatCase {
  int apex;
  bool below;  // the apex lies below the other two (larger y), else above
  int aStart, aFrom, aTo, bStart, bFrom, bTo, firstRow, lastRow;
};
constexpr FlatCase kFlatCases[] = {
    {2, true, 1, 1, 2, 0, 0, 2, 0, 2},   // A: apex corner 3, below
    {1, true, 0, 0, 1, 2, 2, 1, 2, 1},   // B: apex corner 2, below
    {0, true, 2, 2, 0, 1, 1, 0, 1, 0},   // C: apex corner 1, below
    {2, false, 2, 1, 2, 2, 0, 2, 2, 0},  // D: apex corner 3, above
    {1, false, 1, 2, 1, 1, 0, 1, 1, 0},  // E: apex corner 2, above
    {0, false, 0, 1, 0, 0, 2, 0, 0, 2},  // F: apex corner 1, above
};

TriangleFill FlatFill(const TriangleCorner c[3]) {
  for (const FlatCase& k : kFlatCases) {
    const double apex = c[k.apex].y, u = c[(k.apex + 1) % 3].y, v = c[(k.apex + 2) % 3].y;
    if (k.below ? !(u < apex && v < apex) : !(u > apex && v > apex)) continue;
    TriangleFill f;
    f.first = f.mid = c[k.firstRow].Y;
    // An empty range computes no slope; a non-empty one has a rounded y difference that
    // is not zero, so nothing is divided by zero.
    const int last = c[k.lastRow].Y - 1;
    if (last < f.first) return f;
    f.p = c[k.aStart].X;
    f.pAbove = f.pAt = f.pBelow =
        Diff16(c[k.aFrom].X, c[k.aTo].X) / Diff16(c[k.aFrom].Y, c[k.aTo].Y);
    f.q = c[k.bStart].X;
    f.qStep = Diff16(c[k.bFrom].X, c[k.bTo].X) / Diff16(c[k.bFrom].Y, c[k.bTo].Y);
    f.last = last;
    return f;
  }
  return TriangleFill{};  // three equal y: no row is filled
}

// The fill as Lines of whole numbers, each stored as one clipped span (a row is a
// rounded corner's y or between two, so 16-bit). Rows outside 1..MaxY-1 fail Line's
// screen test whatever their columns: above the screen they only advance the positions,
// below it they end the fill. (An int counter: the last row may be 32767.)
void DrawFill(const detail::Target& t, TriangleFill f) {
  const int last = f.last < t.by - 1 ? f.last : t.by - 1;
  for (int row = f.first; row <= last; ++row) {
    f.p = f.p + f.PStep(row);
    f.q = f.q + f.qStep;
    if (row > 0) t.Row(detail::Round16(f.p), detail::Round16(f.q), row);
  }
}

}  // namespace

namespace detail {

TriangleFill PlanTriangleFill(const TriangleCorner corner[3], TriangleCorner order[3]) {
  const double y1 = corner[0].y, y2 = corner[1].y, y3 = corner[2].y;
  // The corners in the order of their real y, ties in the order given: each put at its
  // rank, without the branches of a sort, whose outcome no predictor can know.
  order[(y2 < y1) + (y3 < y1)] = corner[0];
  order[(y1 <= y2) + (y3 < y2)] = corner[1];
  order[(y1 <= y3) + (y2 <= y3)] = corner[2];
  if (y1 != y2 && y1 != y3 && y2 != y3) return GeneralFill(order[0], order[1], order[2]);
  return FlatFill(corner);
}

}  // namespace detail

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2) || std::isnan(x3) ||
      std::isnan(y3))
    return;  // NaN draws nothing
  if (FillMode) {
    const TriangleCorner corner[3] = {{y1, detail::Round16(x1), detail::Round16(y1)},
                                      {y2, detail::Round16(x2), detail::Round16(y2)},
                                      {y3, detail::Round16(x3), detail::Round16(y3)}};
    TriangleCorner order[3];
    const TriangleFill fill = detail::PlanTriangleFill(corner, order);
    // The fill's rows and the outline below, stored as their union where that is quicker.
    if (detail::shapeEntries->filledTriangle(fill, order)) return;
    DrawFill(detail::Target(), fill);
  }
  Line(x1, y1, x2, y2);
  Line(x2, y2, x3, y3);
  Line(x3, y3, x1, y1);
}

}  // namespace graph
