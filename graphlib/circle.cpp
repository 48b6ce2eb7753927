// circle.cpp - Circle: the midpoint circle with a 16-bit decision term.
//
// One octant is walked from the top of the circle, (0, R), until x catches up with y
// (CircleWalk, walks.h): x grows by one at every step; the decision term d says whether
// the midpoint between the two candidate rows lies inside the circle (d < 0: stay on
// the row) or not (step y inwards). Each step is mirrored into all eight octants, as
// eight points or, filled, four spans. The centre is never rounded: every point or span
// end is the real centre plus an integer offset, so the pixel and span rules round and
// clip each one themselves (a centre at .5 need not come out symmetric).
//
// The walk below is the rule, and it draws whatever the fast forms (circle_fast.cpp)
// decline. Its x never wraps: y never grows, so x >= y is reached with x <= 32767, after
// at most 32768 steps.
#include <cmath>

#include "graphlib/internal.h"
#include "graphlib/walks.h"

namespace graph {

namespace {

// The radius rounded halves-to-even, keeping only the low 16 bits of the rounded value.
// An infinite radius counts as 0, the limit of the low bits of ever larger whole numbers
// (all zero from 2^68 on).
std::int16_t RoundRadius(double r) {
  if (!std::isfinite(r)) return 0;
  const double whole = detail::RoundWhole(r);
  if (whole > -0x1p31 && whole < 0x1p31) return std::int16_t(int(whole));  // wraps to 16 bits
  return std::int16_t(int(std::fmod(whole, 65536.0)));  // exact: in (-65536, 65536)
}

}  // namespace

void Circle(double xc, double yc, double r) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;  // NaN draws nothing
  const std::int16_t R = RoundRadius(r);
  const bool filled = FillMode;
  if (detail::shapeEntries->circle(xc, yc, R, filled)) return;
  const detail::Target t;

  detail::WalkCircle(detail::CircleWalk(R), [&](const detail::CircleWalk& w) {
    const int x = w.x, y = w.y;
    if (filled) {
      t.Span(xc + x, xc - x, yc + y);
      t.Span(xc + x, xc - x, yc - y);
      t.Span(xc + y, xc - y, yc + x);
      t.Span(xc + y, xc - y, yc - x);
    } else {
      detail::CirclePoints(t, xc, yc, x, y);  // (xc +- x, yc +- y), then (xc +- y, yc +- x)
    }
    return true;
  });
}

}  // namespace graph
