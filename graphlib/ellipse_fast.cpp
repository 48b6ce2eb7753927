// ellipse_fast.cpp - the ellipse's fast forms, for whole-number radii up to
// kEllipseWholeRadius (walks.h), the demonstration's: the same pixels as the walk in
// ellipse.cpp.
//
// There the real walk takes the very same steps in integers (see WholeWalk), which
// avoids its slow real arithmetic and ends once no later point can reach the screen.
// Filled, the spans of one y only widen while x grows, so the walk notes each y's widest
// x and the rows are drawn from the notes, once each. A filled ellipse around a
// whole-number centre whose spans come to cover the screen's width while the walk is
// still on its flat part is not walked at all: each of its rows on the screen takes its
// width from a square root, and the rows of full width need none (FilledWholeDirect).
#include <cmath>
#include <cstdlib>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "graphlib/walks.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

namespace {

// The x from which no outline point can reach a column on the screen: x only grows, and
// once xc + x >= MaxX + 1 and xc - x <= -1 both mirrored columns stay off it.
double ColumnsGone(const Target& t, double xc) {
  const double right = t.bxr + 1.0 - xc, left = xc + 1.0;
  return right > left ? right : left;
}

// Whether v is a whole number from -limit to limit.
bool Whole(double v, double limit) { return v >= -limit && v <= limit && double(int(v)) == v; }

// Where WholeWalk may stop: once y <= yStop or x >= xFrom no later point is wanted.
struct WalkEnd {
  int yStop, xFrom;
  // Neither bound can be reached (y never falls below 0 after the first point): the
  // walk need not test them.
  bool Never() const { return yStop < 0 && xFrom >= 1 << 30; }
};

// RowsGone(y) as one bound on the whole-number y, with a row to spare: the rows yc + y'
// leave the screen upwards once y <= -yc, the rows yc - y' downwards once y <= yc - MaxY,
// unless a family stays off the screen for good anyway. And the column bound xStop.
WalkEnd EndOfWalk(const Target& t, double yc, double xStop) {
  const bool belowForGood = yc - 1.0 >= t.byr, aboveForGood = yc + 1.0 <= 0.0;
  double yGone = belowForGood ? 1e9 : -yc;
  if (!aboveForGood && yc - t.byr < yGone) yGone = yc - t.byr;
  return {yGone >= 1e9    ? 1 << 30
          : yGone <= -1e9 ? -(1 << 30)
                          : int(std::floor(yGone)) - 1,
          xStop >= 1e9 ? 1 << 30 : int(std::ceil(xStop))};
}

// The walk for whole-number radii up to 2048, in integers. There every working value of
// the real walk is a whole number or a multiple of 0.25 far below 2^53, so each real
// operation is exact and the same walk in integers (p counted in quarters in region 1)
// takes the same steps. It calls plot(newRow, x, y) for every point, newRow telling
// whether y moved since the last one; with kMayEnd it stops early once x or y passes
// `end`.
template <bool kMayEnd, class Plot>
void WholeSteps(int rx, int ry, WalkEnd end, Plot plot) {
  const std::int64_t rx2 = std::int64_t(rx) * rx, ry2 = std::int64_t(ry) * ry;
  const std::int64_t twoRx2 = 2 * rx2, twoRy2 = 2 * ry2;
  int x = 0, y = ry;
  std::int64_t px = 0, py = twoRx2 * y;
  plot(false, x, y);
  std::int64_t p4 = 4 * ry2 - 4 * rx2 * ry + rx2;  // 4 * (ry2 - rx2 * ry + 0.25 * rx2)
  auto gone = [&] { return kMayEnd && (y <= end.yStop || x >= end.xFrom); };
  // The steps are taken by masks, not branches, as whether a step goes down (or out)
  // follows no pattern a predictor could learn, and arranged so that each decision value
  // follows from the last by a shift, an and and an add.
  // Region 1 counts px and py in fours too: P = 4 px, Q = 4 py. A step down takes
  // C = 4 py' = Q - 8 rx2 off p4, and Q becomes C; s is all ones where the step stays on
  // its row, which gives both back.
  {
    const std::int64_t eightRx2 = 8 * rx2, eightRy2 = 8 * ry2, fourRy2 = 4 * ry2;
    std::int64_t P = 0, Q = 4 * py;
    while (Q > P) {
      x += 1;
      P += eightRy2;
      const std::int64_t s = p4 >> 63;  // all ones: p4 < 0, stay on the row
      const std::int64_t C = Q - eightRx2;
      p4 = p4 + (fourRy2 + P - C) + (C & s);
      Q = C + (eightRx2 & s);
      const int down = int(s) + 1;  // 1 for a step down, 0 on the row
      y -= down;
      plot(down != 0, x, y);
      if (gone()) return;
    }
    // Both are multiples of 4, so the shifts are exact (the compiler made a signed
    // division by 4 a divide instruction).
    px = P >> 2;
    py = Q >> 2;
  }
  // The real walk's start value, exact here (a multiple of 0.25 far below 2^53).
  // Held as q = p - 1, so that p <= 0 is the sign of q; and the part of the next q that
  // does not hang on the decision is added first. Each decision then follows from the
  // last by a shift, an and and an add, as in region 1.
  std::int64_t q = std::int64_t(EllipseRegion2Start(double(rx2), double(ry2), x, y)) - 1;
  while (y > 0) {
    y -= 1;
    py -= twoRx2;
    const std::int64_t out = q >> 63;  // all ones: p <= 0, step x out as well
    x -= int(out);
    q = (q + (rx2 - py)) + ((px + twoRy2) & out);
    px += twoRy2 & out;
    plot(true, x, y);
    if (gone()) return;
  }
}

// WholeSteps, stopping once plot's rows are all gone or x reaches xStop. (Most ellipses
// have their centre on the screen, where neither happens: those take the walk without
// the tests.)
template <class Plot>
void WholeWalk(const Target& t, double yc, int rx, int ry, double xStop, Plot plot) {
  const WalkEnd end = EndOfWalk(t, yc, xStop);
  if (end.Never()) {
    WholeSteps<false>(rx, ry, end, plot);
  } else {
    WholeSteps<true>(rx, ry, end, plot);
  }
}

// The filled form of WholeWalk: widest[j] is the largest x of the points with
// y = ry - j (y ends at 0 or, for a negative ry, stays at ry, so j runs 0..2048). The
// spans of one y nest, so each row is stored once, with the widest. (Static, as the
// library is single-threaded.)
int widest[kEllipseWholeRadius + 1];
// FilledWholeDirect's rows' half-widths, one a row, and one to spare (WidestRows).
int halves[kEllipseWholeRadius + 2];

// A square root without the library's error handling (n is positive); only the
// comparisons after it decide.
double Root(double n) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(n)));
#else
  return std::sqrt(n);
#endif
}

// out[k] for the rows y = yTop - k, k < count (1 <= y <= ry): the largest X >= 0 with
// 4 ry2 X^2 < n = rx2 (4 ry2 - (2y - 1)^2), row y's widest X where its columns are safe
// (see below). Every value here is a whole number below 2^47, so exact in double
// precision; the root times 1 / (2 ry) is within far less than one of sqrt(n) / (2 ry)
// (three roundings, each 2^-53 of a value below 2^12), so its whole part is X or one
// off it, which one exact test each way puts right. Two rows at a time where SSE2 is at
// hand, without a branch on the tests, whose outcome follows the rounding; an odd count
// fills out[count] too.
void WidestRows(int* out, int yTop, int count, std::int64_t rx2, int ry) {
  const std::int64_t ry2 = std::int64_t(ry) * ry;
  const double inv = 0.5 / ry;
  int k = 0;
#if defined(__SSE2__)
  const __m128d r = _mm_set1_pd(double(rx2)), four = _mm_set1_pd(4.0 * double(ry2));
  const __m128d twoR = _mm_set1_pd(2.0 * ry), scale = _mm_set1_pd(inv);
  const __m128d one = _mm_set1_pd(1.0), down = _mm_set1_pd(-4.0);  // h two rows on
  __m128d hs = _mm_set_pd(2.0 * yTop - 3.0, 2.0 * yTop - 1.0);     // rows k + 1, k
  for (; k < count; k += 2) {
    const __m128d n = _mm_mul_pd(r, _mm_sub_pd(four, _mm_mul_pd(hs, hs)));
    const __m128d g = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_sqrt_pd(n), scale)));
    const __m128d m = _mm_mul_pd(g, twoR), m1 = _mm_add_pd(m, twoR);  // 2 ry g, 2 ry (g + 1)
    const __m128d up = _mm_and_pd(_mm_cmplt_pd(_mm_mul_pd(m1, m1), n), one);
    const __m128d off = _mm_and_pd(_mm_cmpge_pd(_mm_mul_pd(m, m), n), one);
    const __m128i X = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(g, up), off));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), X);
    hs = _mm_add_pd(hs, down);
  }
#endif
  // One row at a time, in reals too: as 64-bit integers the compiler made two-lane
  // vectors of them for WebAssembly, whose engine has no two-lane 64-bit multiply and
  // converts each lane to a real and back on its own.
  const double rx2r = double(rx2), fourRy2 = 4.0 * double(ry2), twoRy = 2.0 * ry;
  for (; k < count; ++k) {
    const double h = 2.0 * (yTop - k) - 1.0, n = rx2r * (fourRy2 - h * h);
    const int g = int(Root(n) * inv);
    const double m = twoRy * g, m1 = m + twoRy;
    out[k] = g + (m1 * m1 < n) - (m * m >= n);
  }
}

// The filled whole-number ellipse with its rows found directly instead of walked to: only
// the rows on the screen are visited, a row's span comes from a square root, and once a
// span covers the screen's width every row nearer the centre row does too (x never
// shrinks as y falls), so those are stored whole without a width.
//
// Why the root gives the walk's x: in region 1 the point (x, y) of column x satisfies
// F(x, y - 0.5) < 0 <= F(x, y + 0.5), with F(x, y) = ry2 x^2 + rx2 y^2 - rx2 ry2, as
// long as every step so far had ry2 (2x + 1) <= 2 rx2 (y - 1) at its start ("safe"). By
// induction: the walk's p4 is 4 F(x + 1, y - 0.5) and it steps down when that is >= 0;
// staying keeps both sides (F grows with x), and after a safe step down
// F(x + 1, y - 1.5) = F(x, y - 0.5) + ry2 (2x + 1) - 2 rx2 (y - 1) < 0. A safe step also
// passes the region-1 test, rx2 y > ry2 x. So while the columns are safe, row y's widest
// x is the largest X with F(X, y - 0.5) < 0; the safe condition only gets harder as x
// grows and y falls.

// The values of y, within 0..ry, whose rows cy - y or cy + y lie on the screen,
// 1..by-1: ylo..yhi (each family gives an interval; both hold y = 0 when both are not
// empty). False where there are none.
bool VisibleYs(const Target& t, int cy, int ry, int& ylo, int& yhi) {
  ylo = 1 << 30, yhi = -1;
  const auto take = [&](int lo, int hi) {
    lo = Max(lo, 0);
    hi = Min(hi, ry);
    if (lo > hi) return;
    ylo = Min(ylo, lo);
    yhi = Max(yhi, hi);
  };
  take(cy - (t.by - 1), cy - 1);  // rows above the centre
  take(1 - cy, t.by - 1 - cy);    // rows below it
  return yhi >= 0;
}

// The rows cy - y and cy + y of full width, for y in ylo..y1, as two blocks (the centre
// row, y = 0, once).
void FullRowsBothSides(const Target& t, int cy, int ylo, int y1) {
  if (y1 < ylo) return;
  int top0 = cy - y1, top1 = cy - ylo;
  int bot0 = cy + ylo + (ylo == 0), bot1 = cy + y1;
  if (t.ClipRows(top0, top1)) t.FullRows(top0, top1);
  if (t.ClipRows(bot0, bot1)) t.FullRows(bot0, bot1);
}

// The largest y in 0..ry with rx2 (2y - 1)^2 < m: from a root within a unit of it and
// one exact test each way.
int LastYBelow(std::int64_t m, std::int64_t rx2, int ry) {
  std::int64_t g = std::int64_t((Root(double(m) / double(rx2)) + 1.0) * 0.5);
  if (g > ry) g = ry;
  if (g < ry && rx2 * (2 * g + 1) * (2 * g + 1) < m) ++g;
  if (g > 0 && rx2 * (2 * g - 1) * (2 * g - 1) >= m) --g;
  return int(g);
}

// The rows cy -+ y for y from yhi down to yPart, each with its widest X.
void NarrowRows(const Target& t, int cx, int cy, std::int64_t rx2, int ry, int yPart, int yhi) {
  const int count = yhi - yPart + 1;  // may be 0 or less
  WidestRows(halves, yhi, count, rx2, ry);
  for (int k = 0; k < count; ++k) {
    const int y = yhi - k, X = halves[k];
    t.Row(cx + X, cx - X, cy - y);
    if (y != 0) t.Row(cx + X, cx - X, cy + y);
  }
}

// Returns false, having drawn nothing, where the rows of full width are not reached in
// the safe columns; the walk draws those ellipses. cx, cy: the whole-number centre,
// within kEllipseWholeCentre; rx != 0, ry >= 1.
bool FilledWholeDirect(const Target& t, int cx, int cy, int rx, int ry) {
  // A span of half-width x covers columns 1..bx-1 once x >= full. (Most small ellipses
  // never get there: they are told first.)
  const int full = Max(cx - 1, t.bx - 1 - cx);
  if (full >= 1 && full >= std::abs(rx)) return false;
  if (t.by < 2 || t.bx < 2) return true;  // no row or no column can be drawn
  int ylo, yhi;
  if (!VisibleYs(t, cy, ry, ylo, yhi)) return true;
  if (full < 1) {  // every span covers the screen's width
    FullRowsBothSides(t, cy, ylo, yhi);
    return true;
  }
  // The first row of full width, yFull: column `full` lies on it, so it is the largest y
  // with F(full, y - 0.5) < 0, that is rx2 (2y - 1)^2 < m = 4 ry2 (rx2 - full^2). That
  // holds when the columns up to there are safe: ry2 (2 full - 1) <= 2 rx2 (yFull - 1)
  // suffices, as column full - 1 lies on row yFull or above it. Then rows above yFull are
  // narrower, safe, and nothing else is needed.
  const std::int64_t rx2 = std::int64_t(rx) * rx, ry2 = std::int64_t(ry) * ry;
  const int yFull = LastYBelow(4 * ry2 * (rx2 - std::int64_t(full) * full), rx2, ry);
  if (ry2 * (2 * std::int64_t(full) - 1) > 2 * rx2 * (yFull - 1)) return false;
  NarrowRows(t, cx, cy, rx2, ry, Max(yFull + 1, ylo), yhi);
  FullRowsBothSides(t, cy, ylo, Min(yhi, yFull));
  return true;
}

// Rows row0 + step * j for j in first..last, all on the screen, each over the columns
// cx -+ widest[j] that are.
void NotedRows(const Target& t, int cx, int row0, int step, int first, int last) {
  for (int j = first; j <= last; ++j) {
    int lo = cx - widest[j], hi = cx + widest[j];
    if (t.ClipColumns(lo, hi)) t.Store(t.RowAt(row0 + step * j) + lo, hi - lo + 1);
  }
}

// The rows of the notes widest[0..last] around the whole-number centre (cx, cy): note j
// spans cx - x .. cx + x (x = widest[j] >= 0) on the rows cy -+ y, y = ry - j, the
// centre row once. The j whose rows lie on the screen make one run for each side, found
// once, so no row needs a test of its own; where both sides are on the screen, the two
// rows of a j are stored together, from one clipped span.
void NotedRowsBothSides(const Target& t, int cx, int cy, int ry, int last) {
  const int top = cy - ry, bottom = cy + ry;  // the rows of j = 0, j counting inwards
  const int topFirst = Max(0, 1 - top), topLast = Min(last, t.by - 1 - top);
  const int bottomFirst = Max(0, bottom - (t.by - 1));
  const int bottomLast = Min(ry - last == 0 ? last - 1 : last, bottom - 1);
  const int bothFirst = Max(topFirst, bottomFirst), bothLast = Min(topLast, bottomLast);
  if (bothFirst > bothLast) {
    NotedRows(t, cx, top, 1, topFirst, topLast);
    NotedRows(t, cx, bottom, -1, bottomFirst, bottomLast);
    return;
  }
  NotedRows(t, cx, top, 1, topFirst, bothFirst - 1);
  NotedRows(t, cx, top, 1, bothLast + 1, topLast);
  NotedRows(t, cx, bottom, -1, bottomFirst, bothFirst - 1);
  NotedRows(t, cx, bottom, -1, bothLast + 1, bottomLast);
  for (int j = bothFirst; j <= bothLast; ++j) {
    int lo = cx - widest[j], hi = cx + widest[j];
    if (!t.ClipColumns(lo, hi)) continue;
    t.Store(t.RowAt(top + j) + lo, hi - lo + 1);
    t.Store(t.RowAt(bottom - j) + lo, hi - lo + 1);
  }
}

void FilledWhole(const Target& t, double xc, double yc, int rx, int ry) {
  const bool wholeCentre = Whole(xc, kEllipseWholeCentre) && Whole(yc, kEllipseWholeCentre);
  if (wholeCentre && ry >= 1 && rx != 0 && FilledWholeDirect(t, int(xc), int(yc), rx, ry)) return;
  int last = 0;
  constexpr double kNever = 1e300;  // a filled span grows with x: no column bound ends it
  WholeWalk(t, yc, rx, ry, kNever, [&](bool newRow, int x, int) { widest[last += newRow] = x; });
  if (wholeCentre) {  // whole sums that round to themselves: integer spans
    NotedRowsBothSides(t, int(xc), int(yc), ry, last);
    return;
  }
  for (int j = 0; j <= last; ++j) {
    const double x = widest[j], y = ry - j;
    const double xa = Round16(xc + x), xb = Round16(xc - x);
    t.Span(xa, xb, Round16(yc + y));
    t.Span(xa, xb, Round16(yc - y));
  }
}

}  // namespace

bool FastEllipse(double xc, double yc, double rx, double ry, bool filled) {
  if (!Whole(rx, kEllipseWholeRadius) || !Whole(ry, kEllipseWholeRadius)) return false;
  const Target t;
  if (filled) {
    FilledWhole(t, xc, yc, int(rx), int(ry));
  } else if (Whole(xc, kEllipseWholeCentre) && Whole(yc, kEllipseWholeCentre)) {
    const int cx = int(xc), cy = int(yc);
    WholeWalk(t, yc, int(rx), int(ry), ColumnsGone(t, xc),
              [&](bool, int x, int y) { FourWholePoints(t, cx, cy, x, y); });
  } else {
    WholeWalk(t, yc, int(rx), int(ry), ColumnsGone(t, xc),
              [&](bool, int x, int y) { FourPoints(t, xc, yc, x, y); });
  }
  return true;
}

GRAPH_WIDE_END
}  // namespace graph::detail
