// reference_shapes.cpp - see reference_shapes.h. Nothing here is clipped ahead of time
// or skipped by arithmetic; every plot step calls the reference primitives.
#include "tests/graphlib/reference_shapes.h"

#include <cmath>
#include <cstdint>

namespace ref {

namespace {

// Steps along circles, ellipses and triangles and hands each point, span or edge to the reference
// primitives, which do the clipping. The circle keeps its error term in wrapped 16-bit integers,
// the ellipse works in doubles, and the triangle rounds its corners to 16 bits but steps its edges
// as reals. Each public function first returns on a NaN argument, so the steps after that see
// none. The canvas's fill flag chooses between points and spans, or adds fill rows under a
// triangle's outline.
__extension__ typedef __int128 Int128;

// Nearest whole number, halves to the even neighbour, as a real; no range limit.
double RoundHalfEven(double v) {
  const double below = std::floor(v);
  const double fraction = v - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

// The low 16 bits of the rounded radius. Whole reals of 2^120 and more are multiples of
// 2^68, so their low 16 bits are 0, as are those of the infinities.
std::int16_t Low16OfRounded(double r) {
  if (!std::isfinite(r)) return 0;
  const double n = RoundHalfEven(r);
  if (std::fabs(n) >= 0x1p120) return 0;
  const Int128 whole = static_cast<Int128>(n);
  // Masking keeps the two's complement low bits: 65541 gives 5, 40000 gives -25536 and -1 stays
  // -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(whole & 0xFFFF));
}

// Arithmetic on 16-bit values is done in int, so each result has to be cut back by hand: 32768
// becomes -32768.
std::int16_t W16(int v) { return static_cast<std::int16_t>(v); }

}  // namespace

void RefCircle(RefCanvas& c, double xc, double yc, double r) {
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;
  // 1.
  const std::int16_t R = Low16OfRounded(r);
  std::int16_t d = W16(1 - R);
  std::int16_t x = 0;
  std::int16_t y = R;
  // The exit test comes after the plot, so one round is drawn even for a radius of 0 or a negative
  // one. With R = 3, d starts at -2 and the points are (0,3), (1,3) and (2,2), where x meets y.
  for (;;) {
    // 2. Plot.
    if (!c.fill) {
      RefPutPixel(c, xc + x, yc + y);
      RefPutPixel(c, xc - x, yc + y);
      RefPutPixel(c, xc + x, yc - y);
      RefPutPixel(c, xc - x, yc - y);
      RefPutPixel(c, xc + y, yc + x);
      RefPutPixel(c, xc - y, yc + x);
      RefPutPixel(c, xc + y, yc - x);
      RefPutPixel(c, xc - y, yc - x);
    } else {
      // RefHLine takes its ends in either order, so the right end may come first. Rows may be
      // covered more than once, which changes nothing because the colour is the same.
      RefHLine(c, xc + x, xc - x, yc + y);
      RefHLine(c, xc + x, xc - x, yc - y);
      RefHLine(c, xc + y, xc - y, yc + x);
      RefHLine(c, xc + y, xc - y, yc - x);
    }
    // 3.
    if (x >= y) break;
    // 4.
    x = W16(x + 1);
    // 5. Every partial result wrapped to 16 bits as it is made.
    if (d < 0) {
      d = W16(d + W16(W16(2 * x) + 1));
    } else {
      y = W16(y - 1);
      d = W16(d + W16(W16(2 * W16(x - y)) + 1));
    }
  }
}

void RefEllipse(RefCanvas& c, double xc, double yc, double rx, double ry) {
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(rx) || std::isnan(ry)) return;
  // rx is used only through its square, so its sign does not matter. A ry of 0 or less fails both
  // loop conditions and leaves just the first plot.
  if (rx > 32767.0) rx = 32767.0;
  if (rx < -32767.0) rx = -32767.0;
  if (ry > 32767.0) ry = 32767.0;
  if (ry < -32767.0) ry = -32767.0;

  auto plot = [&](double x, double y) {
    if (!c.fill) {
      RefPutPixel(c, xc + x, yc + y);
      RefPutPixel(c, xc - x, yc + y);
      RefPutPixel(c, xc + x, yc - y);
      RefPutPixel(c, xc - x, yc - y);
    } else {
      // The row is rounded before RefHLine tests it: 0.3 becomes 0 and is refused, whereas the
      // filled circle passes it unrounded and draws row 0.
      RefHLine(c, RefRound(xc + x), RefRound(xc - x), RefRound(yc + y));
      RefHLine(c, RefRound(xc + x), RefRound(xc - x), RefRound(yc - y));
    }
  };

  // 1.
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double twoRx2 = rx2 * 2.0;
  const double twoRy2 = ry2 * 2.0;
  // 2.
  double x = 0;
  // The radius is not rounded, so y keeps any fraction of ry all the way down.
  double y = ry;
  double px = 0;
  // px and py follow 2 * ry2 * x and 2 * rx2 * y by additions; the first region lasts while py is
  // the larger.
  double py = twoRx2 * y;
  // 3.
  plot(x, y);
  // 4.
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  // 5.
  while (py > px) {
    // Here x moves on every step and y only when p is not negative. For radii 4 and 2, p starts at
    // -24 and the points are (0,2), (1,2), (2,2), (3,1), (4,0), so the second region has nothing
    // left to do.
    x = x + 1.0;
    px = px + twoRy2;
    if (p < 0) {
      p = p + ry2 + px;
    } else {
      y = y - 1.0;
      py = py - twoRx2;
      p = p + ry2 + px - py;
    }
    plot(x, y);
  }
  // 6.
  p = RoundHalfEven(ry2 * ((x + 0.5) * (x + 0.5)) + rx2 * ((y - 1.0) * (y - 1.0)) - rx2 * ry2);
  // 7.
  while (y > 0) {
    // The roles are reversed: y moves on every step and x only when p is 0 or less. A fractional y
    // ends below zero, so 0.5 is followed by a last plot at -0.5.
    y = y - 1.0;
    py = py - twoRx2;
    if (p > 0) {
      p = p + rx2 - py;
    } else {
      x = x + 1.0;
      px = px + twoRy2;
      p = p + rx2 - py + px;
    }
    plot(x, y);
  }
}

namespace {

// Line(round(a), row, round(b), row).
void FillRow(RefCanvas& c, double a, double b, int row) {
  // RefLine orders the ends itself, so a may lie to the right of b.
  RefLine(c, RefRound(a), row, RefRound(b), row);
}

void GeneralForm(RefCanvas& c, const double y[3], const std::int16_t X[3],
                 const std::int16_t Y[3]) {
  // 1. Top: the smallest real y; bottom: the largest; middle: the remaining one.
  int t, b;
  // The three real y values must all differ, which RefTriangle checks; otherwise t and b could
  // both be 2.
  if (y[0] < y[1] && y[0] < y[2])
    t = 0;
  else if (y[1] < y[0] && y[1] < y[2])
    t = 1;
  else
    t = 2;
  if (y[0] > y[1] && y[0] > y[2])
    b = 0;
  else if (y[1] > y[0] && y[1] > y[2])
    b = 1;
  else
    b = 2;
  // The indices add up to 3, so top 0 and bottom 1 leave 2 in the middle.
  const int m = 3 - t - b;
  const std::int16_t xT = X[t], yT = Y[t], xM = X[m], yM = Y[m], xB = X[b], yB = Y[b];
  // 2.
  const std::int16_t dxTB = W16(xB - xT), dyTB = W16(yB - yT);
  const std::int16_t dxTM = W16(xM - xT), dyTM = W16(yM - yT);
  const std::int16_t dxMB = W16(xB - xM), dyMB = W16(yB - yM);
  // 3.
  double sTB = 0, sTM = 0, sMB = 0;
  // Corners with different real y can still round to the same row; the slope then stays 0 instead
  // of dividing by 0.
  if (dxTB != 0 && dyTB != 0) sTB = double(dxTB) / double(dyTB);
  if (dxTM != 0 && dyTM != 0) sTM = double(dxTM) / double(dyTM);
  if (dxMB != 0 && dyMB != 0) sMB = double(dxMB) / double(dyMB);
  // 4.
  double xl = xT;
  double xs = xT;
  // 5.
  for (int row = yT; row <= yB; ++row) {
    // Both edges move before the row is drawn, but on row yM neither test holds and the short edge
    // pauses. With corners (10,10), (30,20) and (0,40), the first row has xl = 9.67 and xs = 12,
    // so it runs from 10 to 12.
    if (row < yM) xs = xs + sTM;
    if (row > yM) xs = xs + sMB;
    xl = xl + sTB;
    FillRow(c, xl, xs, row);
  }
}

// One row of the flat-form table: a starts at aStart and steps (ax - cx) / (ay - cy),
// b likewise; rows first..last.
void FlatCase(RefCanvas& c, std::int16_t aStart, std::int16_t ax, std::int16_t ay, std::int16_t acx,
              std::int16_t acy, std::int16_t bStart, std::int16_t bx, std::int16_t by,
              std::int16_t bcx, std::int16_t bcy, int first, int last) {
  if (last < first) return;  // empty: the slopes are not computed
  // A row range that is not empty means the apex and the level side round to different rows, so
  // neither divisor is 0.
  const double stepA = double(W16(ax - acx)) / double(W16(ay - acy));
  const double stepB = double(W16(bx - bcx)) / double(W16(by - bcy));
  double a = aStart;
  double b = bStart;
  for (int row = first; row <= last; ++row) {
    a = a + stepA;
    b = b + stepB;
    FillRow(c, a, b, row);
  }
}

}  // namespace

void RefTriangle(RefCanvas& c, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2) || std::isnan(x3) ||
      std::isnan(y3))
    return;
  // 1.
  const std::int16_t X1 = RefRound(x1), Y1 = RefRound(y1);
  const std::int16_t X2 = RefRound(x2), Y2 = RefRound(y2);
  const std::int16_t X3 = RefRound(x3), Y3 = RefRound(y3);
  // 2.
  if (c.fill) {
    // The choice of form uses the real y values, so 10.2 and 10.4 take the general form although
    // both round to row 10.
    if (y1 != y2 && y1 != y3 && y2 != y3) {
      const double y[3] = {y1, y2, y3};
      const std::int16_t X[3] = {X1, X2, X3};
      const std::int16_t Y[3] = {Y1, Y2, Y3};
      GeneralForm(c, y, X, Y);
    }
    if (y1 == y2 || y1 == y3 || y2 == y3) {
      // The six tests, in order, each on its own.
      if (y1 < y3 && y2 < y3) FlatCase(c, X2, X2, Y2, X3, Y3, X1, X1, Y1, X3, Y3, Y1, Y3 - 1);
      // With two equal y values exactly one of the six tests holds; with three equal ones none
      // does and only the outline is drawn. The first three have the apex below and start from the
      // ends of the level side.
      if (y1 < y2 && y3 < y2) FlatCase(c, X1, X1, Y1, X2, Y2, X3, X3, Y3, X2, Y2, Y3, Y2 - 1);
      if (y3 < y1 && y2 < y1) FlatCase(c, X3, X3, Y3, X1, Y1, X2, X2, Y2, X1, Y1, Y2, Y1 - 1);
      // These last three start both edges at the apex. Since the edges move first, apex (15,10)
      // over a side from 10 to 20 on row 15 gives a first row from 14 to 16.
      if (y1 > y3 && y2 > y3) FlatCase(c, X3, X2, Y2, X3, Y3, X3, X1, Y1, X3, Y3, Y3, Y1 - 1);
      if (y3 > y2 && y1 > y2) FlatCase(c, X2, X3, Y3, X2, Y2, X2, X1, Y1, X2, Y2, Y2, Y1 - 1);
      if (y2 > y1 && y3 > y1) FlatCase(c, X1, X2, Y2, X1, Y1, X1, X3, Y3, X1, Y1, Y1, Y3 - 1);
    }
  }
  // 3.
  RefLine(c, x1, y1, x2, y2);
  // The outline is drawn in both modes and supplies the last row, which the flat fill stops short
  // of.
  RefLine(c, x2, y2, x3, y3);
  RefLine(c, x3, y3, x1, y1);
}

}  // namespace ref
