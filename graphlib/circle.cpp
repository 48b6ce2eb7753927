// circle.cpp - Circle: the midpoint circle with a 16-bit decision term.
//
// One octant is walked from the top of the circle, (0, R), until x catches up with y;
// each step is mirrored into all eight octants. The centre is never rounded: every
// point or span end is the real centre plus an integer offset, so PutPixel and HLine
// round and clip each one themselves (a centre at .5 need not come out symmetric).
#include <algorithm>
#include <cmath>

#include "graphlib/internal.h"

namespace graph {

namespace {

// The radius rounded halves-to-even, keeping only the low 16 bits of the rounded value.
// Below 2^51 the rounding is RoundLib's addition trick and the low bits those of the
// 64-bit integer; beyond, the real is a whole number already and fmod (exact) takes its
// low bits. An infinite radius counts as 0, the limit of the low bits of ever larger
// whole numbers (all zero from 2^68 on).
std::int16_t RoundRadius(double r) {
  if (!std::isfinite(r)) return 0;
  if (r > -0x1p51 && r < 0x1p51) {
    constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52, see RoundLib
    return static_cast<std::int16_t>(static_cast<std::int64_t>((r + kShifter) - kShifter));
  }
  const double low = std::fmod(r, 65536.0);                 // in (-65536, 65536)
  return static_cast<std::int16_t>(static_cast<int>(low));  // wraps modulo 2^16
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

// The filled disc for R >= 0, in two passes. The walk first notes for every row offset k
// the widest half-width it reaches there: across[k], the y of the step with x = k
// (rows yc +- k, ends xc +- y), and along[k], the largest x of the steps with y = k
// (rows yc +- k, ends xc +- x). All spans of one offset share their row and centre, so
// they nest and the widest covers the rest. Then each row on the screen is stored once.
// Static, as the library is single-threaded; offsets stay below 32768.
std::int16_t across[32768];
std::int16_t along[32768];

// Whether v is a whole number of at most 30000 in magnitude.
bool SmallWhole(double v) { return v >= -30000.0 && v <= 30000.0 && double(int(v)) == v; }

void FilledDisc(const Target& t, double xc, double yc, int R) {
  int d = Wrap16(1 - R), x = 0, y = R;
  int acrossLast, alongFirst;  // across[0..acrossLast] and along[alongFirst..R] are known
  for (;;) {
    across[x] = std::int16_t(y);
    along[y] = std::int16_t(x);  // 0 <= y: the walk stops by the time y < x
    if (x >= y) {
      acrossLast = x;
      alongFirst = y;
      break;
    }
    // The step, without a branch on the sign of d, which no predictor guesses well.
    x += 1;
    const int in = d < 0;  // midpoint inside: stay on this row
    y -= 1 - in;
    d = Wrap16(d + 2 * x + 1 - (in ? 0 : 2 * y));
    if ((x & 15) == 0 && RowsGone(t, yc, x, y)) {  // the rest is off the screen
      acrossLast = x - 1;
      alongFirst = y + 1;
      break;
    }
  }
  auto HalfWidth = [&](int k) {
    int hw = k <= acrossLast ? across[k] : -1;
    if (k >= alongFirst && along[k] > hw) hw = along[k];
    return hw;
  };

  if (SmallWhole(xc) && SmallWhole(yc)) {
    // Whole-number centre: every sum is a whole number that rounds to itself, so each
    // row is an integer span, clipped by integer tests.
    const int cx = int(xc), cy = int(yc);
    const int first = std::max(1, cy - R), last = std::min(t.by - 1, cy + R);
    for (int row = first; row <= last; ++row) {
      const int hw = HalfWidth(row < cy ? cy - row : row - cy);
      if (hw < 0) continue;
      t.Row(cx - hw, cx + hw, row);
    }
    return;
  }
  // Only offsets whose row can pass the screen test are looked at (widened by one; the
  // span makes the exact test). yc is within reach of the screen here, or RowsGone would
  // have ended the call.
  auto Row = [&](double row, int k) {
    const int hw = HalfWidth(k);
    if (hw >= 0) t.Span(xc + hw, xc - hw, row);
  };
  const double ycl = yc < -70000.0 ? -70000.0 : yc > 70000.0 ? 70000.0 : yc;
  const int lowFirst = std::max(0, int(std::ceil(-ycl)) - 1);
  const int lowLast = std::min(R, int(std::floor(t.byr - ycl)) + 1);
  for (int k = lowFirst; k <= lowLast; ++k) Row(yc + k, k);  // rows yc + k, k = 0 once
  const int highFirst = std::max(1, int(std::ceil(ycl - t.byr)) - 1);
  const int highLast = std::min(R, int(std::floor(ycl)) + 1);
  for (int k = highFirst; k <= highLast; ++k) Row(yc - k, k);  // rows yc - k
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
  if (R >= 0 && filled) {
    FilledDisc(t, xc, yc, R);
    return;
  }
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
