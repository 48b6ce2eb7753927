// line.cpp - straight lines between two real points.
//
// The four ends are rounded once; everything after is integer work. Vertical and
// horizontal lines are spans. Any other line is stepped from its left end with
// Bresenham's decision variable over its major axis (x when |dy| <= dx, so 45 degrees is
// x-major), a tie (d = 0) taking the diagonal step. Each pixel meets the integer screen
// test 0 < x < MaxX, 0 < y < MaxY.
//
// The walk is specified pixel by pixel over the whole line, on the screen or not. Its
// minor coordinate after k major steps has a closed form, m(k) = floor((2bk + a) / 2a)
// (a, b: major and minor extents), so the stretch of k whose pixels all lie on the
// screen is computed directly and only that stretch is walked, with the decision
// variable set to the value the full walk would have reached there.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphlib/internal.h"

namespace graph {
namespace {

std::int64_t CeilDiv(std::int64_t num, std::int64_t den) {  // num > 0, den > 0
  return (num + den - 1) / den;
}

}  // namespace

void Line(double x1, double y1, double x2, double y2) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const detail::Target t;
  const int bx = t.bx, by = t.by;
  int X1 = detail::Round16(x1), Y1 = detail::Round16(y1);
  int X2 = detail::Round16(x2), Y2 = detail::Round16(y2);

  if (X1 == X2) {  // vertical, or a single pixel
    int lo = Y1 < Y2 ? Y1 : Y2, hi = Y1 < Y2 ? Y2 : Y1;
    if (t.ColumnOnScreen(X1) && t.ClipRows(lo, hi)) t.Column(X1, lo, hi);
    return;
  }
  if (Y1 == Y2) return t.Row(X1, X2, Y1);  // horizontal

  if (X1 > X2) {  // always step from the left end
    int t = X1; X1 = X2; X2 = t;
    t = Y1; Y1 = Y2; Y2 = t;
  }
  const int dx = X2 - X1;          // > 0
  const int dy = Y2 - Y1;          // != 0; > 0 runs down the screen
  const int ady = dy < 0 ? -dy : dy;

  // Major coordinate: M0 + sM*k for k = 0..a; minor: N0 + sN*m(k).
  std::int64_t a, b;
  int M0, sM, Mb, N0, sN, Nb;
  std::ptrdiff_t majorStep, minorStep;  // the same moves as offsets into the buffer
  if (ady <= dx) {
    a = dx; b = ady;
    M0 = X1; sM = 1; Mb = bx; majorStep = 1;
    N0 = Y1; sN = dy > 0 ? 1 : -1; Nb = by; minorStep = sN * kWidth;
  } else {
    a = ady; b = dx;
    M0 = Y1; sM = dy > 0 ? 1 : -1; Mb = by; majorStep = sM * kWidth;
    N0 = X1; sN = 1; Nb = bx; minorStep = 1;
  }

  // Steps k whose major coordinate lies in 1..Mb-1.
  std::int64_t kLo, kHi;
  if (sM > 0) { kLo = 1 - M0; kHi = Mb - 1 - M0; }
  else        { kLo = M0 - (Mb - 1); kHi = M0 - 1; }
  if (kLo < 0) kLo = 0;
  if (kHi > a) kHi = a;
  // Minor counts m whose minor coordinate lies in 1..Nb-1.
  std::int64_t mLo, mHi;
  if (sN > 0) { mLo = 1 - N0; mHi = Nb - 1 - N0; }
  else        { mLo = N0 - (Nb - 1); mHi = N0 - 1; }
  if (mLo > mHi || mHi < 0 || mLo > b) return;
  // m(k) >= mLo  <=>  k >= ceil((2a*mLo - a) / 2b);  m(k) <= mHi  <=>  k < (2a*mHi + a) / 2b.
  if (mLo > 0) {
    const std::int64_t k = CeilDiv(2 * a * mLo - a, 2 * b);
    if (k > kLo) kLo = k;
  }
  if (mHi < b) {
    const std::int64_t k = CeilDiv(2 * a * mHi + a, 2 * b) - 1;
    if (k < kHi) kHi = k;
  }
  if (kLo > kHi) return;

  // State of the full walk at step kLo: d(k) = 2b(k+1) - a - 2a*m(k).
  // (A line that starts on the screen starts at its first step: no division there.)
  std::int64_t m = kLo == 0 ? 0 : (2 * b * kLo + a) / (2 * a);
  std::int64_t d = 2 * b * (kLo + 1) - a - 2 * a * m;
  const std::int64_t straight = 2 * b, diagonal = 2 * (b - a);
  const std::int64_t major = M0 + sM * kLo, minor = N0 + sN * m;
  const std::int64_t x = ady <= dx ? major : minor, y = ady <= dx ? minor : major;
  std::uint8_t* p = t.RowAt(int(y)) + x;
  const std::uint8_t colour = t.colour;
  if (ady <= dx && 4 * b <= a) {
    // A shallow line: its pixels come in runs of four or more on one row. From a pixel
    // with d < 0 the walk moves straight ceil(-d / straight) times before d >= 0 turns
    // it diagonal, so each run is counted once and stored as one span. (|d| < 2^18,
    // so the division is a 32-bit one.)
    const int s32 = int(straight);
    for (std::int64_t k = kLo;;) {
      const std::int64_t run = d < 0 ? (int(-d) + s32 - 1) / s32 : 0;  // straight moves
      if (k + run >= kHi) {
        t.Store(p, int(kHi - k + 1));
        break;
      }
      t.Store(p, int(run + 1));
      d += run * straight + diagonal;
      p += run + 1 + minorStep;
      k += run + 1;
    }
    return;
  }
  for (std::int64_t k = kLo;; ++k) {
    *p = colour;
    if (k == kHi) break;
    if (d < 0) {
      d += straight;
    } else {
      d += diagonal;
      p += minorStep;
    }
    p += majorStep;
  }
}

}  // namespace graph
