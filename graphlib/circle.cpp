// circle.cpp - Circle: the midpoint circle with a 16-bit decision term.
//
// One octant is walked from the top of the circle, (0, R), until x catches up with y;
// each step is mirrored into all eight octants. The centre is never rounded: every
// point or span end is the real centre plus an integer offset, so PutPixel and HLine
// round and clip each one themselves (a centre at .5 need not come out symmetric).
//
// Cost follows what is visible. Outline, for radii whose decision term never wraps (up
// to kExactRadius), the walk has a closed form: before its last step the walk stands at
// y(x) = max{y : y(y - 1) < R^2 - x^2} with d = (x + 1)^2 + y^2 - y - R^2, and it ends
// at the first x with 2x^2 + x >= R^2 (checked against the walk for every such radius).
// So for each of the eight points the steps that can pass the screen test form one
// range of x, computed directly; only the union of those ranges is walked, each point
// called only inside its own range. Larger and wrapping radii take the plain walk (at
// most 32768 steps). Filled, the walk notes for every row the widest span it puts there
// (all spans of a row share the centre, so the widest covers the others) and stops once
// every later row is off the screen; then each row on the screen is stored once.
#include <algorithm>
#include <cmath>
#include <utility>

#include "graphlib/internal.h"

namespace graph {

namespace {

using Int = long long;

// Up to this radius the 16-bit decision term stays in range, so the walk is the exact
// integer walk and its closed form holds (checked for every radius up to it).
constexpr Int kExactRadius = 16556;
// Filled discs from this radius on find their rows' widths in closed form, not by walking.
constexpr int kLargeDisc = 512;
// Outlines up to this radius are walked whole, since few of their steps miss the screen.
constexpr int kSmallRadius = 1024;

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

struct Range {
  Int lo, hi;  // both included; empty when lo > hi
  bool Has(Int v) const { return v >= lo && v <= hi; }
};
constexpr Range kEmpty{1, 0};
Range Meet(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

Int FloorSqrt(Int n) {  // n >= 0
  Int s = Int(std::sqrt(double(n)));
  while (s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}
Int CeilSqrt(Int n) {  // n >= 0
  const Int s = FloorSqrt(n);
  return s * s == n ? s : s + 1;
}

// The offsets v in 0..maxOffset for which c + sign*v can pass the screen test
// 0 < value < bound: a superset by a margin of one on either side.
Range Offsets(double c, int sign, int bound, Int maxOffset) {
  double lo = sign > 0 ? std::floor(-c) : std::floor(c - bound);
  double hi = sign > 0 ? std::ceil(bound - c) : std::ceil(c);
  lo = std::max(lo, 0.0);
  hi = std::min(hi, double(maxOffset));
  if (!(lo <= hi)) return kEmpty;
  return {Int(lo), Int(hi)};
}

// The octant walk of one radius 1..kExactRadius in closed form.
struct Octant {
  Int R, R2, last;  // last: the step at which x >= y ends the walk
  explicit Octant(Int r) : R(r), R2(r * r) {
    Int x = Int((std::sqrt(1.0 + 8.0 * double(R2)) - 1.0) / 4.0);
    while (x > 0 && 2 * (x - 1) * (x - 1) + (x - 1) >= R2) --x;
    while (2 * x * x + x < R2) ++x;
    last = x;
  }
  // y at step x, for 0 <= x < last.
  Int YAt(Int x) const {
    const Int s = R2 - x * x;  // > 0 before the last step
    Int y = Int((1.0 + std::sqrt(1.0 + 4.0 * double(s))) / 2.0);
    while (y * (y - 1) >= s) --y;
    while ((y + 1) * y < s) ++y;
    return y;
  }
  // The steps whose y lies in ys, widened by one step either side (the last step may
  // stand one below the closed form).
  Range StepsWithY(Range ys) const {
    if (ys.lo > ys.hi) return kEmpty;
    const Int ylo = std::max<Int>(ys.lo, 0), yhi = ys.hi;
    const Int t = R2 - yhi * (yhi + 1);       // y(x) <= yhi  <=>  x^2 >= t
    const Int first = t <= 0 ? 0 : CeilSqrt(t);
    const Int u = R2 - ylo * (ylo - 1);       // y(x) >= ylo  <=>  x^2 < u
    if (u <= 0) return kEmpty;
    return Meet({first - 1, FloorSqrt(u - 1) + 1}, Steps());
  }
  Range Steps() const { return {0, last}; }
};

struct Walk {
  std::int16_t x, y, d;
  void Step() {
    x = Wrap16(x + 1);
    if (d < 0) {
      d = Wrap16(d + 2 * x + 1);  // midpoint inside: stay on this row
    } else {
      y = Wrap16(y - 1);           // midpoint outside or on: step inwards
      d = Wrap16(d + 2 * (x - y) + 1);
    }
  }
};

// The walk's state at step x0 (0..last); the last step is reached from the one before.
Walk StateAt(const Octant& o, Int x0) {
  const Int from = std::min(x0, o.last - 1);
  const Int y = from == 0 ? o.R : o.YAt(from);
  Walk w{std::int16_t(from), std::int16_t(y), std::int16_t((from + 1) * (from + 1) + y * y - y - o.R2)};
  while (w.x < x0) w.Step();
  return w;
}

// The plot step, each point or span only where its range holds the step.
struct Plotter {
  const Target& t;
  double xc, yc;
  bool filled;
  Range part[8];       // outline: points 1..8; filled: spans 1..4
  Range walked;        // the steps this pass walks: a span may leave its row to the next

  void Plot(const Walk& w) const {
    const int x = w.x, y = w.y;
    if (filled) {
      // Spans 1 and 2 stay on their row while d < 0: the next step's span is wider.
      const bool widerNext = x < y && w.d < 0 && walked.Has(x + 1);
      if (part[0].Has(x) && !(widerNext && part[0].Has(x + 1))) t.Span(xc + x, xc - x, yc + y);
      if (part[1].Has(x) && !(widerNext && part[1].Has(x + 1))) t.Span(xc + x, xc - x, yc - y);
      if (part[2].Has(x)) t.Span(xc + y, xc - y, yc + x);
      if (part[3].Has(x)) t.Span(xc + y, xc - y, yc - x);
    } else {
      if (part[0].Has(x)) t.Pixel(xc + x, yc + y);
      if (part[1].Has(x)) t.Pixel(xc - x, yc + y);
      if (part[2].Has(x)) t.Pixel(xc + x, yc - y);
      if (part[3].Has(x)) t.Pixel(xc - x, yc - y);
      if (part[4].Has(x)) t.Pixel(xc + y, yc + x);
      if (part[5].Has(x)) t.Pixel(xc - y, yc + x);
      if (part[6].Has(x)) t.Pixel(xc + y, yc - x);
      if (part[7].Has(x)) t.Pixel(xc - y, yc - x);
    }
  }
};

// The whole walk, every step and every call: radii <= 0 and radii whose 16-bit
// decision term wraps. x grows by one per step and y never grows, so x >= y is reached
// with x <= 32767: at most 32768 steps, and x never wraps.
void PlainWalk(Plotter& p, std::int16_t R) {
  for (Range& r : p.part) r = {0, 32767};
  p.walked = {0, 32767};
  Walk w{0, R, Wrap16(1 - R)};
  for (;;) {
    p.Plot(w);
    if (w.x >= w.y) break;
    w.Step();
  }
}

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

// Draws the filled disc's rows on the screen, each once with the half-width hw(k) of its
// offset k from the centre row (negative: nothing there). With a whole-number centre,
// fullRows(need) gives the largest offset whose half-width is at least need (-1 if none;
// the half-width never grows with the offset): the rows up to it cover the screen's whole
// width, need no half-width of their own and are stored as one block.
template <class HalfWidthAt, class FullRowsTo>
void DrawRows(const Target& t, double xc, double yc, int R, HalfWidthAt halfWidth,
              FullRowsTo fullRows) {
  if (SmallWhole(xc) && SmallWhole(yc)) {
    // Whole-number centre: every sum is a whole number that rounds to itself, so each
    // row is an integer span, clipped by integer tests.
    const int cx = int(xc), cy = int(yc);
    const int kFull = fullRows(std::max({0, cx - 1, t.bx - 1 - cx}));
    // Row cy - k for offsets k from aboveFirst to aboveLast is on the screen, and row
    // cy + k for those from belowFirst to belowLast. The rows are stored from the top
    // down, in the order of memory, which the processor's prefetching follows best.
    auto Row = [&](int row, int k) {
      const int hw = halfWidth(k);
      if (hw < 0) return;
      const int lo = std::max(1, cx - hw), hi = std::min(t.bx - 1, cx + hw);
      if (lo <= hi) FillSpan(t.buffer + kWidth * row + lo, t.colour, hi - lo + 1);
    };
    const int aboveFirst = std::max({0, cy - t.by + 1, kFull + 1}), aboveLast = std::min(R, cy - 1);
    for (int k = aboveLast; k >= aboveFirst; --k) Row(cy - k, k);
    if (kFull >= 0) {
      const int first = std::max(1, cy - kFull), last = std::min(t.by - 1, cy + kFull);
      if (first <= last) t.FullRows(first, last);
    }
    const int belowFirst = std::max({1, 1 - cy, kFull + 1}), belowLast = std::min(R, t.by - 1 - cy);
    for (int k = belowFirst; k <= belowLast; ++k) Row(cy + k, k);
    return;
  }
  // Only offsets whose row can pass the screen test are looked at (widened by one; the
  // span makes the exact test). yc is within reach of the screen here, or RowsGone would
  // have ended the call.
  auto Row = [&](double row, int k) {
    const int hw = halfWidth(k);
    if (hw >= 0) t.Span(xc + hw, xc - hw, row);
  };
  const double ycl = yc < -70000.0 ? -70000.0 : yc > 70000.0 ? 70000.0 : yc;
  // From the top down, as above (one colour: the order of the spans changes no pixel).
  const int highFirst = std::max(1, int(std::ceil(ycl - t.byr)) - 1);
  const int highLast = std::min(R, int(std::floor(ycl)) + 1);
  for (int k = highLast; k >= highFirst; --k) Row(yc - k, k);  // rows yc - k
  const int lowFirst = std::max(0, int(std::ceil(-ycl)) - 1);
  const int lowLast = std::min(R, int(std::floor(t.byr - ycl)) + 1);
  for (int k = lowFirst; k <= lowLast; ++k) Row(yc + k, k);  // rows yc + k, k = 0 once
}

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

  // The offsets from 0 whose rows reach need either side of the centre (the half-width
  // never grows with the offset; rows the walk did not reach count as narrower).
  auto FullRows = [&](int need) {
    int k = 0;
    while (k <= R && HalfWidth(k) >= need) ++k;
    return k - 1;
  };
  DrawRows(t, xc, yc, R, HalfWidth, FullRows);
}

// FilledDisc for radii from kLargeDisc to kExactRadius: the half-widths of the rows on the
// screen straight from the walk's closed form (see the top of the file), so that the cost
// follows the rows drawn, not the radius. Before the last step y(x) >= k exactly when
// x^2 < R^2 - k(k - 1), so the widest x on row offset k > lastY is the floor of the root
// of R^2 - k(k - 1) - 1, below the last step.
void FilledDiscLarge(const Target& t, double xc, double yc, int R) {
  const Octant o(R);
  const Int last = o.last;
  const Int lastY = StateAt(o, last).y;
  auto HalfWidth = [&](int k) {
    Int hw = -1;
    if (k <= last) hw = k == last ? lastY : o.YAt(k);  // rows yc +- x: the y of step x
    if (k >= lastY) {                                   // rows yc +- y: the widest x
      const Int w = k == lastY ? last : std::min(FloorSqrt(o.R2 - Int(k) * (k - 1) - 1), last - 1);
      hw = std::max(hw, w);
    }
    return int(hw);
  };
  // The half-width never grows with the offset, so the offsets whose rows reach need
  // either side of the centre form one range from 0: found from the circle's own
  // estimate and put right by the exact half-width, which the estimate misses by a row
  // or two.
  auto FullRows = [&](int need) {
    if (need > R || HalfWidth(0) < need) return -1;
    int k = int(std::sqrt(double(R) * R - double(need) * need));
    while (k < R && HalfWidth(k + 1) >= need) ++k;
    while (HalfWidth(k) < need) --k;
    return k;
  };
  DrawRows(t, xc, yc, R, HalfWidth, FullRows);
}

}  // namespace

void Circle(double xc, double yc, double r) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;  // NaN draws nothing
  const std::int16_t R = RoundRadius(r);
  const Target t;
  if (FillMode && R >= 0) {
    if (RowsGone(t, yc, 0, R)) return;
    if (R >= kLargeDisc && R <= kExactRadius)
      FilledDiscLarge(t, xc, yc, R);
    else
      FilledDisc(t, xc, yc, R);
    return;
  }
  // (Made here, not sooner: clearing its ranges costs a filled disc a good part of its
  // time.)
  Plotter p{t, xc, yc, FillMode, {}, {}};
  if (R < 1 || R > kExactRadius) {
    PlainWalk(p, R);
    return;
  }
  if (R <= kSmallRadius) {
    // Small enough that working out the visible steps costs more than it saves: the walk,
    // ending once every later row is off the screen.
    std::int16_t d = Wrap16(1 - R), x = 0, y = R;
    if (RowsGone(t, yc, x, y)) return;
    for (;;) {
      PlotOutline(t, xc, yc, x, y);
      if (x >= y) break;
      x = Wrap16(x + 1);
      if (d < 0) {
        d = Wrap16(d + 2 * x + 1);
      } else {
        y = Wrap16(y - 1);
        d = Wrap16(d + 2 * (x - y) + 1);
        if (RowsGone(t, yc, x, y)) break;
      }
    }
    return;
  }

  // Outline: the steps at which each point can pass the screen test.
  const Octant o(R);
  const int bx = t.bx, by = t.by;
  const Range colPlus = Offsets(xc, +1, bx, R), colMinus = Offsets(xc, -1, bx, R);
  const Range rowPlus = Offsets(yc, +1, by, R), rowMinus = Offsets(yc, -1, by, R);
  const int parts = 8;
  const Range yRowPlus = o.StepsWithY(rowPlus), yRowMinus = o.StepsWithY(rowMinus);
  const Range yColPlus = o.StepsWithY(colPlus), yColMinus = o.StepsWithY(colMinus);
  p.part[0] = Meet(colPlus, yRowPlus);
  p.part[1] = Meet(colMinus, yRowPlus);
  p.part[2] = Meet(colPlus, yRowMinus);
  p.part[3] = Meet(colMinus, yRowMinus);
  p.part[4] = Meet(yColPlus, rowPlus);
  p.part[5] = Meet(yColMinus, rowPlus);
  p.part[6] = Meet(yColPlus, rowMinus);
  p.part[7] = Meet(yColMinus, rowMinus);

  // Walk the union of the parts' ranges, in increasing x, jumping over the gaps.
  Range order[8];
  int n = 0;
  for (int i = 0; i < parts; ++i)
    if (p.part[i].lo <= p.part[i].hi) order[n++] = p.part[i];
  for (int i = 1; i < n; ++i)  // insertion sort by start: at most eight ranges
    for (int j = i; j > 0 && order[j].lo < order[j - 1].lo; --j) std::swap(order[j], order[j - 1]);
  Int next = 0;  // the first step not walked yet
  for (int i = 0; i < n; ++i) {
    Range run{std::max(order[i].lo, next), order[i].hi};
    while (i + 1 < n && order[i + 1].lo <= run.hi + 1) run.hi = std::max(run.hi, order[++i].hi);
    if (run.lo > run.hi) continue;
    Walk w = StateAt(o, run.lo);
    p.walked = run;
    for (;;) {
      p.Plot(w);
      if (w.x >= w.y || w.x >= run.hi) break;
      w.Step();
    }
    next = run.hi + 1;
  }
}

}  // namespace graph
