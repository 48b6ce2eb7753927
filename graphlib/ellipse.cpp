// ellipse.cpp - Ellipse: the two-region midpoint ellipse, in floating point.
//
// One quadrant is walked from the top, (0, ry): region 1 steps in x along the flat part
// until the slope reaches -1 (py <= px), region 2 steps in y down the steep part until
// y reaches 0. Each point is mirrored into the four quadrants. y keeps the fraction of
// ry; x and y only ever change by whole steps of 1.0.
//
// Radii are limited to 32767 in magnitude before the walk: it then takes at most about
// |rx| + 2|ry| steps, and every working value stays finite. A NaN argument draws nothing.
// The walk ends early once no later step can reach the screen.
// The region-2 start value is rounded to the nearest whole number, halves to even, in
// the real type: inside the 32-bit range that is the 32-bit rounding, beyond it the
// rounded real is used as it is.
#include <cmath>
#include <limits>

#include "graphlib/internal.h"

namespace graph {

namespace {

constexpr double kMaxRadius = 32767.0;

double LimitRadius(double r) {
  if (r > kMaxRadius) return kMaxRadius;
  if (r < -kMaxRadius) return -kMaxRadius;
  return r;
}

// The plot step. Outline: four mirrored points. Filled: two spans whose ends and row are
// rounded here and handed over as whole numbers. While x grows on one y (region 1), each
// span covers the one before it on the same rows, so a filled step is held back and
// drawn only when y moves on or the walk ends: the same pixels, one span per row.
class Plotter {
 public:
  Plotter(double xc, double yc) : xc_(xc), yc_(yc) {}
  void Plot(double x, double y) {
    if (!FillMode) {
      PutPixel(xc_ + x, yc_ + y);
      PutPixel(xc_ - x, yc_ + y);
      PutPixel(xc_ + x, yc_ - y);
      PutPixel(xc_ - x, yc_ - y);
      return;
    }
    if (held_ && y != y_) Spans();
    held_ = true;
    x_ = x;
    y_ = y;
  }
  void Finish() {
    if (held_) Spans();
    held_ = false;
  }

 private:
  void Spans() const {
    const double xa = RoundLib(xc_ + x_);
    const double xb = RoundLib(xc_ - x_);
    HLine(xa, xb, RoundLib(yc_ + y_));
    HLine(xa, xb, RoundLib(yc_ - y_));
  }
  double xc_, yc_;
  bool held_ = false;
  double x_ = 0, y_ = 0;
};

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

  Plotter plot(xc, yc);
  plot.Plot(x, y);  // the start point, before any test

  // From any point on, x only grows and y only shrinks (to no less than -1), so the rest
  // of the walk stays on the rows between yc - y and yc + y (or next to yc), and an
  // outline point stays outside the columns xc - x .. xc + x. Once those rows miss the
  // screen, or in outline those columns cover it, nothing more can be drawn.
  const double bx = BoundX(), by = BoundY();
  const double inf = std::numeric_limits<double>::infinity();
  const double yStop = yc - 2.0 >= by + 1.0 ? yc - by - 1.0   // centre below the screen
                       : yc + 2.0 <= -1.0   ? -1.0 - yc       // centre above it
                                            : -inf;
  const double xStop = FillMode ? inf : std::fmax(bx + 1.0 - xc, xc + 1.0);
  auto nothingMore = [&] { return y <= yStop || x >= xStop; };

  // Region 1: p is the ellipse function at the midpoint (x + 1, y - 0.5).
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
    plot.Plot(x, y);
    if (nothingMore()) return plot.Finish();
  }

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
    plot.Plot(x, y);
    if (nothingMore()) return plot.Finish();
  }
  plot.Finish();
}

}  // namespace graph
