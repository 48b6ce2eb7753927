// circle.cpp - Circle: the midpoint circle with a 16-bit decision term.
//
// One octant is walked from the top of the circle, (0, R), until x catches up with y;
// each step is mirrored into all eight octants. The centre is never rounded: every
// point or span end is the real centre plus an integer offset, so PutPixel and HLine
// round and clip each one themselves (a centre at .5 need not come out symmetric).
//
// Cost follows what is visible. For radii whose decision term never wraps (up to
// kExactRadius) the walk has a closed form: before its last step the walk stands at
// y(x) = max{y : y(y - 1) < R^2 - x^2} with d = (x + 1)^2 + y^2 - y - R^2, and it ends
// at the first x with 2x^2 + x >= R^2 (checked against the walk for every such radius).
// So for each of the eight points the steps that can pass the screen test form one
// range of x, computed directly; only the union of those ranges is walked, each point
// called only inside its own range. Filled, the spans on rows yc -+ y are drawn row by
// row instead: on each visible row only the widest of the spans the walk puts there
// (they all share the centre, so it covers the others), found from the closed form; the
// spans on rows yc -+ x are walked like the points. Larger and wrapping radii take the
// plain walk (at most 32768 steps), leaving out only a span that the next step's wider
// span on the same row covers.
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

// The radius rounded halves-to-even, keeping only the low 16 bits of the rounded value.
// fmod is exact, so this holds for every finite real. An infinite radius counts as 0,
// the limit of the low bits of ever larger whole numbers (all zero from 2^68 on).
std::int16_t RoundRadius(double r) {
  if (!std::isfinite(r)) return 0;
  const double low = std::fmod(std::nearbyint(r), 65536.0);  // in (-65536, 65536)
  return static_cast<std::int16_t>(static_cast<int>(low));   // wraps modulo 2^16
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
  double xc, yc;
  bool filled;
  Range part[8];       // outline: points 1..8; filled: spans 1..4
  Range walked;        // the steps this pass walks: a span may leave its row to the next

  void Plot(const Walk& w) const {
    const int x = w.x, y = w.y;
    if (filled) {
      // Spans 1 and 2 stay on their row while d < 0: the next step's span is wider.
      const bool widerNext = x < y && w.d < 0 && walked.Has(x + 1);
      if (part[0].Has(x) && !(widerNext && part[0].Has(x + 1))) HLine(xc + x, xc - x, yc + y);
      if (part[1].Has(x) && !(widerNext && part[1].Has(x + 1))) HLine(xc + x, xc - x, yc - y);
      if (part[2].Has(x)) HLine(xc + y, xc - y, yc + x);
      if (part[3].Has(x)) HLine(xc + y, xc - y, yc - x);
    } else {
      if (part[0].Has(x)) PutPixel(xc + x, yc + y);
      if (part[1].Has(x)) PutPixel(xc - x, yc + y);
      if (part[2].Has(x)) PutPixel(xc + x, yc - y);
      if (part[3].Has(x)) PutPixel(xc - x, yc - y);
      if (part[4].Has(x)) PutPixel(xc + y, yc + x);
      if (part[5].Has(x)) PutPixel(xc - y, yc + x);
      if (part[6].Has(x)) PutPixel(xc + y, yc - x);
      if (part[7].Has(x)) PutPixel(xc - y, yc - x);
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

}  // namespace

void Circle(double xc, double yc, double r) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(xc) || std::isnan(yc) || std::isnan(r)) return;  // NaN draws nothing
  const std::int16_t R = RoundRadius(r);
  Plotter p{xc, yc, FillMode, {}, {}};
  if (R < 1 || R > kExactRadius) {
    PlainWalk(p, R);
    return;
  }

  const Octant o(R);
  const int bx = BoundX(), by = BoundY();
  const Range colPlus = Offsets(xc, +1, bx, R), colMinus = Offsets(xc, -1, bx, R);
  const Range rowPlus = Offsets(yc, +1, by, R), rowMinus = Offsets(yc, -1, by, R);
  const Range steps = o.Steps();
  int parts;
  if (p.filled) {
    // Spans 1 and 2 (rows yc -+ y, half-width x) row by row, each row once with the
    // widest of its spans; the walk below then draws spans 3 and 4 only.
    const Int lastY = StateAt(o, o.last).y;
    const Range ys{lastY, R};
    for (int sign : {+1, -1}) {
      const Range rows = Meet(sign > 0 ? rowPlus : rowMinus, ys);
      Int w = -1;  // grows as v falls: step it up, or take the root after a long jump
      for (Int v = rows.hi; v >= rows.lo; --v) {
        if (v == lastY) {
          w = o.last;
        } else {
          // Before the last step, y(x) >= v  <=>  x^2 < R^2 - v(v - 1).
          const Int t = o.R2 - v * (v - 1) - 1;
          for (int k = 0; w >= 0 && k < 4 && (w + 1) * (w + 1) <= t; ++k) ++w;
          if (w < 0 || (w + 1) * (w + 1) <= t) w = FloorSqrt(t);
          w = std::min(w, o.last - 1);
        }
        HLine(xc + w, xc - w, yc + sign * v);
      }
    }
    parts = 4;
    p.part[0] = p.part[1] = kEmpty;
    p.part[2] = Meet(rowPlus, steps);     // rows yc + x
    p.part[3] = Meet(rowMinus, steps);    // rows yc - x
  } else {
    parts = 8;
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
  }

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
