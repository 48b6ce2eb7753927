// ellipse.cpp - Ellipse: the two-region midpoint ellipse, in floating point.
//
// One quadrant is walked from the top, (0, ry): region 1 steps in x along the flat part
// until the slope reaches -1 (py <= px), region 2 steps in y down the steep part until
// y reaches 0. Each point is mirrored into the four quadrants. y keeps the fraction of
// ry; x and y only ever change by whole steps of 1.0.
//
// Radii are limited to 32767 in magnitude before the walk: it then takes at most about
// |rx| + 2|ry| steps, and every working value stays finite. A NaN argument draws nothing.
// The region-2 start value is rounded to the nearest whole number, halves to even, in
// the real type: inside the 32-bit range that is the 32-bit rounding, beyond it the
// rounded real is used as it is.
#include <cmath>

#include "graphlib/internal.h"

namespace graph {

namespace {

constexpr double kMaxRadius = 32767.0;

double LimitRadius(double r) {
  if (r > kMaxRadius) return kMaxRadius;
  if (r < -kMaxRadius) return -kMaxRadius;
  return r;
}

// Four mirrored points.
void PlotPoints(const Target& t, double xc, double yc, double x, double y) {
  t.Pixel(xc + x, yc + y);
  t.Pixel(xc - x, yc + y);
  t.Pixel(xc + x, yc - y);
  t.Pixel(xc - x, yc - y);
}

// Two spans, whose ends and row are rounded here and handed over as whole numbers.
void PlotSpans(const Target& t, double xc, double yc, double x, double y) {
  const double xa = RoundLib(xc + x);
  const double xb = RoundLib(xc - x);
  t.Span(xa, xb, RoundLib(yc + y));
  t.Span(xa, xb, RoundLib(yc - y));
}

// Whether no later point can reach a row on the screen, with (x, y) the point plotted
// last. y never grows and the walk ends at the first point with y <= 0, so every later
// y' lies in [-1, y]: rows yc + y' in [yc - 1, yc + y], rows yc - y' in [yc - y, yc + 1].
// A row is drawn only strictly between 0 and MaxY, before or after rounding.
bool RowsGone(const Target& t, double yc, double y) {
  const bool below = yc - 1.0 >= t.byr || yc + y <= 0.0;
  const bool above = yc - y >= t.byr || yc + 1.0 <= 0.0;
  return below && above;
}

}  // namespace

void Ellipse(double xc, double yc, double rx, double ry) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(rx) || std::isnan(ry)) return;
  rx = LimitRadius(rx);
  ry = LimitRadius(ry);

  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double twoRx2 = rx2 * 2.0;
  const double twoRy2 = ry2 * 2.0;
  double x = 0.0;
  double y = ry;
  double px = 0.0;           // 2*ry2*x, by addition
  double py = twoRx2 * y;    // 2*rx2*y, by subtraction

  const Target t;
  const bool filled = FillMode;
  // Filled, region 1 widens the spans of one y step after step on the same two rows;
  // only the widest, the last of each y, is drawn: the same pixels, far fewer stores.
  if (!filled) PlotPoints(t, xc, yc, x, y);  // the start point, before any test

  // Region 1: p is the ellipse function at the midpoint (x + 1, y - 0.5).
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  while (py > px) {
    x = x + 1.0;
    px = px + twoRy2;
    if (p < 0.0) {
      p = p + ry2 + px;
    } else {
      if (filled) PlotSpans(t, xc, yc, x - 1.0, y);  // the last point of this y
      y = y - 1.0;
      py = py - twoRx2;
      p = p + ry2 + px - py;
      if (RowsGone(t, yc, y)) return;
    }
    if (!filled) PlotPoints(t, xc, yc, x, y);
  }
  if (filled) PlotSpans(t, xc, yc, x, y);

  // Region 2: p is the ellipse function at the midpoint (x + 0.5, y - 1); only this
  // start value is rounded.
  p = std::nearbyint(ry2 * ((x + 0.5) * (x + 0.5)) + rx2 * ((y - 1.0) * (y - 1.0)) - rx2 * ry2);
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
    if (filled)
      PlotSpans(t, xc, yc, x, y);
    else
      PlotPoints(t, xc, yc, x, y);
    if (RowsGone(t, yc, y)) return;
  }
}

}  // namespace graph
