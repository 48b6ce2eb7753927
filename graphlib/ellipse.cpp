// ellipse.cpp - Ellipse: the two-region midpoint ellipse, in floating point.
//
// One quadrant is walked from the top, (0, ry): region 1 steps in x along the flat part
// until the slope reaches -1 (py <= px), region 2 steps in y down the steep part until
// y reaches 0. Each point is mirrored into the four quadrants, as four points or, filled,
// two spans whose ends and row are rounded first. y keeps the fraction of ry; x and y
// only ever change by whole steps of 1.0. p is the ellipse function
// F(x, y) = ry2 x^2 + rx2 y^2 - rx2 ry2 at the midpoint between the two candidates.
//
// The walk below is the rule, and it draws whatever the fast forms (ellipse_fast.cpp)
// decline. Radii are limited to 32767 in magnitude before it: it then takes at most
// about |rx| + 2|ry| steps, and every working value stays finite. A NaN argument draws
// nothing.
#include <cmath>

#include "graphlib/internal.h"
#include "graphlib/walks.h"

namespace graph {

namespace {

constexpr double kMaxRadius = 32767.0;

double LimitRadius(double r) {
  return r > kMaxRadius ? kMaxRadius : r < -kMaxRadius ? -kMaxRadius : r;
}

}  // namespace

void Ellipse(double xc, double yc, double rx, double ry) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(rx) || std::isnan(ry)) return;
  rx = LimitRadius(rx);
  ry = LimitRadius(ry);
  const bool filled = FillMode;
  if (detail::shapeEntries->ellipse(xc, yc, rx, ry, filled)) return;
  const detail::Target t;

  auto plot = [&](double x, double y) {
    if (filled) {
      const double xa = detail::Round16(xc + x), xb = detail::Round16(xc - x);
      t.Span(xa, xb, detail::Round16(yc + y));
      t.Span(xa, xb, detail::Round16(yc - y));
    } else {
      detail::FourPoints(t, xc, yc, x, y);  // (xc +- x, yc +- y)
    }
  };
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double twoRx2 = rx2 * 2.0, twoRy2 = ry2 * 2.0;
  double x = 0.0, y = ry;
  double px = 0.0;         // 2 ry2 x, by addition
  double py = twoRx2 * y;  // 2 rx2 y, by subtraction
  plot(x, y);              // the start point, before any test

  // Region 1: p = F(x + 1, y - 0.5).
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  while (py > px) {
    x = x + 1.0;
    px = px + twoRy2;
    if (p < 0.0) {
      p = p + ry2 + px;
    } else {
      y = y - 1.0;
      py = py - twoRx2;
      p = p + ry2 + px - py;
    }
    plot(x, y);
  }

  // Region 2: p = F(x + 0.5, y - 1); only this start value is rounded.
  p = detail::EllipseRegion2Start(rx2, ry2, x, y);
  while (y > 0.0) {
    y = y - 1.0;
    py = py - twoRx2;
    if (p > 0.0) {
      p = p + rx2 - py;
    } else {
      x = x + 1.0;
      px = px + twoRy2;
      p = p + rx2 - py + px;
    }
    plot(x, y);
  }
}

}  // namespace graph
