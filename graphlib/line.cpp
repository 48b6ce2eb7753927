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
// variable set to the value the full walk would have reached there. A line whose ends
// are both on the screen is walked whole. The walk reads m(k) off an exact fixed-point
// sum (Walk), in runs on a row for shallow lines.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphlib/internal.h"

namespace graph {
namespace {

std::int64_t CeilDiv(std::int64_t num, std::int64_t den) {  // num > 0, den > 0
  return (num + den - 1) / den;
}

// c ? x : y, computed without a branch: over lines in every direction a branch on the
// direction is a coin toss, and each miss costs as much as some ten pixels. (Written as
// a plain choice, the compiler makes it a branch, as several later values hang on it.)
template <class T>
T Pick(bool c, T x, T y) {
  return y ^ ((x ^ y) & -T(c));
}

// The counts j = 0, 1, ... for which the coordinate c0 + sign * j passes the integer
// screen test 1..bound-1: lo..hi, not yet cut to the line's own extent.
struct Counts {
  std::int64_t lo, hi;
};
Counts OnScreen(int c0, int sign, int bound) {
  if (sign > 0) return {1 - c0, bound - 1 - c0};
  return {c0 - (bound - 1), c0 - 1};
}

// The steps kLo..kHi of a walk with major extent a and minor extent b (0 < b <= a) whose
// pixels pass both tests: the major coordinate's at steps `major`, the minor one's at
// minor counts `minor`. False where no step does.
bool VisibleSteps(std::int64_t a, std::int64_t b, Counts major, Counts minor, std::int64_t& kLo,
                  std::int64_t& kHi) {
  kLo = major.lo < 0 ? 0 : major.lo;
  kHi = major.hi > a ? a : major.hi;
  if (minor.lo > minor.hi || minor.hi < 0 || minor.lo > b) return false;
  // m(k) >= mLo  <=>  k >= ceil((2a*mLo - a) / 2b);  m(k) <= mHi  <=>  k < (2a*mHi + a) / 2b.
  if (minor.lo > 0) kLo = std::max(kLo, CeilDiv(2 * a * minor.lo - a, 2 * b));
  if (minor.hi < b) kHi = std::min(kHi, CeilDiv(2 * a * minor.hi + a, 2 * b) - 1);
  return kLo <= kHi;
}

// The walks below read whole quotients q = floor(n / den) off a fixed-point sum rather
// than taking a decision per pixel, whose outcome follows the slope and so defeats the
// branch predictor (or, per run, a division whose latency chains the runs). For
// n = n0 + c i, i = 0, 1, ..., the sum is n * u with u = ceil(2^44 / den): it exceeds the
// exact 2^44 n / den by less than n units, and the exact value's fraction, a multiple of
// 1/den, lies at least 2^44 / den units below the next whole number; so its whole part is
// q exactly while n den < 2^44. Both walks keep n below 2^17 * 320 and den below 2^17
// (at most 319 steps, or 199 rows, are walked), and the sum below 2^61.
constexpr int kFraction = 44;
std::uint64_t Unit(std::int64_t den) {
  return ((std::uint64_t(1) << kFraction) + std::uint64_t(den) - 1) / std::uint64_t(den);
}

// Steps kLo..kHi of the walk from the pixel at p, where d is the decision variable.
void Walk(const detail::Target& t, std::uint8_t* p, std::int64_t d, std::int64_t a, std::int64_t b,
          std::int64_t kLo, std::int64_t kHi, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
          bool runs) {
  if (runs) {
    // A shallow line, whose pixels come in runs of four or more on one row, each stored
    // as one span. From d the walk moves straight ceil(-d / 2b) times before it first
    // turns diagonal, and every 2a / 2b steps after: the row after the i-th turn begins
    // at step kLo + 1 + floor((2b - 1 - d + 2a i) / 2b).
    const std::uint64_t unit = Unit(2 * b), perRow = std::uint64_t(2 * a) * unit;
    std::uint64_t sum = std::uint64_t(2 * b - 1 - d) * unit;
    for (std::int64_t k = kLo;; sum += perRow) {
      const std::int64_t next = kLo + 1 + std::int64_t(sum >> kFraction);
      if (next > kHi) return t.Store(p, int(kHi - k + 1));
      t.Store(p, int(next - k));
      p += next - k + minorStep;
      k = next;
    }
  }
  // One pixel a step: after j steps the minor coordinate has moved by
  // m(kLo + j) - m(kLo) = floor((r + 2b j) / 2a), r = d + 2a - 2b (m(kLo)'s remainder).
  const std::uint64_t unit = Unit(2 * a), perStep = std::uint64_t(2 * b) * unit;
  std::uint64_t sum = std::uint64_t(d + 2 * a - 2 * b) * unit;
  const std::uint8_t* const last = p + (kHi - kLo) * majorStep;  // the last step's row start
  for (;; sum += perStep, p += majorStep) {
    p[std::ptrdiff_t(sum >> kFraction) * minorStep] = t.colour;
    if (p == last) break;
  }
}

}  // namespace

void Line(double x1, double y1, double x2, double y2) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const detail::Target t;
  const int X1 = detail::Round16(x1), Y1 = detail::Round16(y1);
  const int X2 = detail::Round16(x2), Y2 = detail::Round16(y2);

  if (X1 == X2) {  // vertical, or a single pixel
    int lo = Y1 < Y2 ? Y1 : Y2, hi = Y1 < Y2 ? Y2 : Y1;
    if (t.ColumnOnScreen(X1) && t.ClipRows(lo, hi)) t.Column(X1, lo, hi);
    return;
  }
  if (Y1 == Y2) return t.Row(X1, X2, Y1);  // horizontal

  // Always step from the left end.
  const bool flip = X1 > X2;
  const int xl = Pick(flip, X2, X1), yl = Pick(flip, Y2, Y1);
  const int dx = Pick(flip, X1, X2) - xl;  // > 0
  const int dy = Pick(flip, Y1, Y2) - yl;  // != 0; > 0 runs down the screen
  const int sy = Pick(dy > 0, 1, -1);
  const bool xMajor = sy * dy <= dx;
  // Major coordinate: M0 + sM*k for k = 0..a; minor: N0 + sN*m(k).
  const std::int64_t a = Pick(xMajor, dx, sy * dy), b = Pick(xMajor, sy * dy, dx);
  const std::ptrdiff_t down = sy * kWidth;  // a step in y, as an offset into the buffer
  const std::ptrdiff_t majorStep = Pick<std::ptrdiff_t>(xMajor, 1, down);
  const std::ptrdiff_t minorStep = Pick<std::ptrdiff_t>(xMajor, down, 1);
  const bool runs = xMajor && 4 * b <= a;

  // Both ends pass the screen test, so every pixel between does (it admits a rectangle):
  // the whole walk, from d(0), with no clipping.
  std::int64_t kLo = 0, kHi = a, d = 2 * b - a, x = xl, y = yl;
  if (!(t.ColumnOnScreen(X1) && t.ColumnOnScreen(X2) && t.RowOnScreen(Y1) && t.RowOnScreen(Y2))) {
    const Counts major = xMajor ? OnScreen(xl, 1, t.bx) : OnScreen(yl, sy, t.by);
    const Counts minor = xMajor ? OnScreen(yl, sy, t.by) : OnScreen(xl, 1, t.bx);
    if (!VisibleSteps(a, b, major, minor, kLo, kHi)) return;
    // State of the full walk at step kLo: d(k) = 2b(k+1) - a - 2a*m(k).
    // (A line that starts on the screen starts at its first step: no division there.)
    const std::int64_t m = kLo == 0 ? 0 : (2 * b * kLo + a) / (2 * a);
    d = 2 * b * (kLo + 1) - a - 2 * a * m;
    x = xl + (xMajor ? kLo : m);
    y = yl + sy * (xMajor ? m : kLo);
  }
  // (The first pixel's address only now: for a line that starts off the screen it would
  // point outside the frame.)
  Walk(t, t.RowAt(int(y)) + x, d, a, b, kLo, kHi, majorStep, minorStep, runs);
}

}  // namespace graph
