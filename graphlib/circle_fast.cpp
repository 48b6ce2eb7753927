// circle_fast.cpp - the circle's fast forms: the same pixels as the walk in circle.cpp,
// at a cost that follows what is visible.
//
// Outline, radii 1..kCircleExactRadius (walks.h; there the 16-bit decision term never
// wraps). Small radii take the walk, ended once every later row is off the screen.
// Larger ones use the walk's closed form: before its last step the walk stands at
// y(x) = max{y : y(y - 1) < R^2 - x^2} with d = (x + 1)^2 + y^2 - y - R^2, and it ends
// at the first x with 2x^2 + x >= R^2 (checked against the walk for every such radius).
// So for each of the eight points the steps that can pass the screen test form one
// range of x, computed directly; only the union of those ranges is walked, each point
// plotted only inside its own range.
//
// Filled, radii 0 and up: all spans of a row share the centre, so the widest covers the
// others. The walk notes for every row the widest span it puts there and stops once
// every later row is off the screen; large discs take those widths from the closed form.
// Then each row on the screen is stored once.
#include <cmath>
#include <utility>

#include "graphlib/walks.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

namespace {

using Int = long long;

struct Range {
  Int lo, hi;  // both included; empty when lo > hi
  bool Has(Int v) const { return v >= lo && v <= hi; }
};
constexpr Range kEmpty{1, 0};
Range Meet(Range a, Range b) { return {Max(a.lo, b.lo), Min(a.hi, b.hi)}; }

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
  lo = Max(lo, 0.0);
  hi = Min(hi, double(maxOffset));
  if (!(lo <= hi)) return kEmpty;
  return {Int(lo), Int(hi)};
}

// The octant walk of one radius 1..kCircleExactRadius in closed form.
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
    const Int ylo = Max<Int>(ys.lo, 0), yhi = ys.hi;
    const Int t = R2 - yhi * (yhi + 1);  // y(x) <= yhi  <=>  x^2 >= t
    const Int first = t <= 0 ? 0 : CeilSqrt(t);
    const Int u = R2 - ylo * (ylo - 1);  // y(x) >= ylo  <=>  x^2 < u
    if (u <= 0) return kEmpty;
    return Meet({first - 1, FloorSqrt(u - 1) + 1}, Steps());
  }
  Range Steps() const { return {0, last}; }
};

// The walk's state at step x0 (0..last); the last step is reached from the one before.
CircleWalk StateAt(const Octant& o, Int x0) {
  const Int from = Min(x0, o.last - 1);
  const Int y = from == 0 ? o.R : o.YAt(from);
  CircleWalk w(std::int16_t(from), std::int16_t(y),
               std::int16_t((from + 1) * (from + 1) + y * y - y - o.R2));
  while (w.x < x0) w.Step();
  return w;
}

// The outline's plot step, each point only where its range holds the step.
struct RangedPoints {
  const Target& t;
  double xc, yc;
  Range part[8];  // points 1..8

  void Plot(const CircleWalk& w) const {
    const int x = w.x, y = w.y;
    if (part[0].Has(x)) t.Pixel(xc + x, yc + y);
    if (part[1].Has(x)) t.Pixel(xc - x, yc + y);
    if (part[2].Has(x)) t.Pixel(xc + x, yc - y);
    if (part[3].Has(x)) t.Pixel(xc - x, yc - y);
    if (part[4].Has(x)) t.Pixel(xc + y, yc + x);
    if (part[5].Has(x)) t.Pixel(xc - y, yc + x);
    if (part[6].Has(x)) t.Pixel(xc + y, yc - x);
    if (part[7].Has(x)) t.Pixel(xc - y, yc - x);
  }
};

#if defined(__wasm__)
constexpr bool kWasm = true;
#else
constexpr bool kWasm = false;
#endif

// The same around a whole-number centre (cx, cy), whose points are all small whole
// numbers: each tested and stored as integers, for WebAssembly, where each rounding takes
// seven instructions. (Natively, where it takes one, this ran slower than RangedPoints.)
struct RangedWholePoints {
  const Target& t;
  int cx, cy;
  const Range* part;  // points 1..8

  void Point(bool in, int px, int py) const {
    if (in && t.ColumnOnScreen(px) && t.RowOnScreen(py)) t.Put(px, py);
  }
  void Plot(const CircleWalk& w) const {
    const int x = w.x, y = w.y;
    Point(part[0].Has(x), cx + x, cy + y);
    Point(part[1].Has(x), cx - x, cy + y);
    Point(part[2].Has(x), cx + x, cy - y);
    Point(part[3].Has(x), cx - x, cy - y);
    Point(part[4].Has(x), cx + y, cy + x);
    Point(part[5].Has(x), cx - y, cy + x);
    Point(part[6].Has(x), cx + y, cy - x);
    Point(part[7].Has(x), cx - y, cy - x);
  }
};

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
// the widest half-width it reaches there: the y of the step with x = k (rows yc +- k,
// ends xc +- y), or the largest x of the steps with y = k (rows yc +- k, ends xc +- x).
// All spans of one offset share their row and centre, so they nest and the widest
// covers the rest. Then each row on the screen is stored once.
// An offset is both some step's x and some step's y only at the walk's end, where it
// stands at (X, Y) with Y <= X <= Y + 1: there both give the same half-width (X for
// offset Y, Y for offset Y + 1), so one table noted in the walk's order holds the widest.
// Large discs note the widths of their rows on the screen here too (FilledDiscLarge).
// Static, as the library is single-threaded; offsets stay below 32768.
std::int16_t widest[32768];

// Whether v is a whole number of at most 30000 in magnitude.
bool SmallWhole(double v) { return v >= -30000.0 && v <= 30000.0 && double(int(v)) == v; }

// Draws the filled disc's rows on the screen, each once with the half-width hw(k) of its
// offset k from the centre row (negative: nothing there). With a whole-number centre,
// note(first, last) makes widest[first..last] hold those of the offsets first..last, all
// on the screen, and fullRows(need) gives the largest offset whose half-width is at least
// need (-1 if none; the half-width never grows with the offset): the rows up to it cover
// the screen's whole width, need no half-width of their own and are stored as one block.
template <class HalfWidthAt, class NoteWidths, class FullRowsTo>
void DrawRows(const Target& t, double xc, double yc, int R, HalfWidthAt halfWidth, NoteWidths note,
              FullRowsTo fullRows) {
  if (SmallWhole(xc) && SmallWhole(yc)) {
    // Whole-number centre: every sum is a whole number that rounds to itself, so each
    // row is an integer span, clipped by integer tests.
    const int cx = int(xc), cy = int(yc);
    const int kFull = fullRows(Max(0, Max(cx - 1, t.bx - 1 - cx)));
    // Row cy - k is on the screen for offsets k from aboveFirst to aboveLast, row cy + k
    // for those from belowFirst to belowLast. The rows are stored from the top down, in
    // the order of memory, which the processor's prefetching follows best.
    auto Rows = [&](int first, int last, int dir) {  // rows cy + dir * k, from the top
      if (first > last) return;
      note(first, last);
      const int top = dir > 0 ? first : last;  // the offset of the top row; then k += dir
      const std::int16_t* hw = widest + top;
      std::uint8_t* row = t.RowAt(cy + dir * top);
      // In a register: the compiler cannot tell that the stores leave t alone.
      const int right = t.bx - 1;
      for (int n = last - first; n >= 0; --n, hw += dir, row += kWidth) {
        const int lo = Max(1, cx - *hw), hi = Min(right, cx + *hw);
        if (lo <= hi) t.Store(row + lo, hi - lo + 1);  // a negative half-width: lo > hi
      }
    };
    const int aboveFirst = Max(0, Max(cy - t.by + 1, kFull + 1)), aboveLast = Min(R, cy - 1);
    Rows(aboveFirst, aboveLast, -1);
    if (kFull >= 0) {
      const int first = Max(1, cy - kFull), last = Min(t.by - 1, cy + kFull);
      if (first <= last) t.FullRows(first, last);
    }
    const int belowFirst = Max(1, Max(1 - cy, kFull + 1)), belowLast = Min(R, t.by - 1 - cy);
    Rows(belowFirst, belowLast, 1);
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
  const int highFirst = Max(1, int(std::ceil(ycl - t.byr)) - 1);
  const int highLast = Min(R, int(std::floor(ycl)) + 1);
  for (int k = highLast; k >= highFirst; --k) Row(yc - k, k);  // rows yc - k
  const int lowFirst = Max(0, int(std::ceil(-ycl)) - 1);
  const int lowLast = Min(R, int(std::floor(t.byr - ycl)) + 1);
  for (int k = lowFirst; k <= lowLast; ++k) Row(yc + k, k);  // rows yc + k, k = 0 once
}

void FilledDisc(const Target& t, double xc, double yc, int R) {
  const CircleWalk end = WalkCircle(CircleWalk(std::int16_t(R)), [&](const CircleWalk& w) {
    widest[w.x] = std::int16_t(w.y);
    widest[w.y] = std::int16_t(w.x);  // 0 <= y: the walk stops by the time y < x
    // Now and then: whether the rest is off the screen.
    return (w.x & 15) != 0 || !RowsGone(t, yc, w.x + 1, w.y);
  });
  // Noted: offsets 0..end.x and end.y..R; those between (when the walk ended early) are
  // off the screen.
  auto HalfWidth = [&](int k) { return k <= end.x || k >= end.y ? int(widest[k]) : -1; };

  // The offsets from 0 whose rows reach need either side of the centre (the half-width
  // never grows with the offset; rows the walk did not reach count as narrower).
  auto FullRows = [&](int need) {
    int k = 0;
    while (k <= R && HalfWidth(k) >= need) ++k;
    return k - 1;
  };
  const auto noted_by_the_walk = [](int, int) {};
  DrawRows(t, xc, yc, R, HalfWidth, noted_by_the_walk, FullRows);
}

// FilledDisc for radii from kCircleLargeDisc to kCircleExactRadius: the half-widths of the rows on
// the screen straight from the walk's closed form (see the top of the file), so that the cost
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
    if (k >= lastY) {                                  // rows yc +- y: the widest x
      const Int w = k == lastY ? last : Min(FloorSqrt(o.R2 - Int(k) * (k - 1) - 1), last - 1);
      hw = Max(hw, w);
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
  // Worked out ahead of the stores, in a loop of their own, where the square roots of
  // one row and the next overlap: one at a time between the store calls ran much slower.
  auto Note = [&](int from, int to) {
    for (int k = from; k <= to; ++k) widest[k] = std::int16_t(HalfWidth(k));
  };
  DrawRows(t, xc, yc, R, HalfWidth, Note, FullRows);
}

// Walks the union of the points' ranges, in increasing x, jumping over the gaps; each
// point plotted only inside its own range.
template <class Points>
void WalkRanges(const Octant& o, const Range parts[8], const Points& p) {
  Range order[8];
  int n = 0;
  for (int k = 0; k < 8; ++k)
    if (parts[k].lo <= parts[k].hi) order[n++] = parts[k];
  for (int i = 1; i < n; ++i)  // insertion sort by start: at most eight ranges
    for (int j = i; j > 0 && order[j].lo < order[j - 1].lo; --j) std::swap(order[j], order[j - 1]);
  Int next = 0;  // the first step not walked yet
  for (int i = 0; i < n; ++i) {
    Range run{Max(order[i].lo, next), order[i].hi};
    while (i + 1 < n && order[i + 1].lo <= run.hi + 1) run.hi = Max(run.hi, order[++i].hi);
    if (run.lo > run.hi) continue;
    WalkCircle(StateAt(o, run.lo), [&](const CircleWalk& w) {
      p.Plot(w);
      return w.x < run.hi;
    });
    next = run.hi + 1;
  }
}

// The outline of radii kCircleRangedOutline..kCircleExactRadius: the steps at which each
// point can pass the screen test, and only those walked.
void RangedOutline(const Target& t, double xc, double yc, int R) {
  const Octant o(R);
  const Range colPlus = Offsets(xc, +1, t.bx, R), colMinus = Offsets(xc, -1, t.bx, R);
  const Range rowPlus = Offsets(yc, +1, t.by, R), rowMinus = Offsets(yc, -1, t.by, R);
  const Range yRowPlus = o.StepsWithY(rowPlus), yRowMinus = o.StepsWithY(rowMinus);
  const Range yColPlus = o.StepsWithY(colPlus), yColMinus = o.StepsWithY(colMinus);
  const RangedPoints p{
      t,
      xc,
      yc,
      {Meet(colPlus, yRowPlus), Meet(colMinus, yRowPlus), Meet(colPlus, yRowMinus),
       Meet(colMinus, yRowMinus), Meet(yColPlus, rowPlus), Meet(yColMinus, rowPlus),
       Meet(yColPlus, rowMinus), Meet(yColMinus, rowMinus)}};
  if (kWasm && SmallWhole(xc) && SmallWhole(yc)) {
    WalkRanges(o, p.part, RangedWholePoints{t, int(xc), int(yc), p.part});
  } else {
    WalkRanges(o, p.part, p);
  }
}

}  // namespace

bool FastCircle(double xc, double yc, std::int16_t R, bool filled) {
  const Target t;
  if (filled) {
    if (R < 0) return false;
    if (RowsGone(t, yc, 0, R)) return true;  // nothing of it reaches the screen
    if (R >= kCircleLargeDisc && R <= kCircleExactRadius)
      FilledDiscLarge(t, xc, yc, R);
    else
      FilledDisc(t, xc, yc, R);
    return true;
  }
  if (R < 1 || R > kCircleExactRadius) return false;
  if (R >= kCircleRangedOutline) {
    RangedOutline(t, xc, yc, R);
    return true;
  }
  // Small enough that working out the visible steps costs more than it saves: the walk,
  // ending once every later row is off the screen. Around a whole-number centre its
  // points are tested and stored as integers (FourWholePoints), sparing each point's two
  // roundings, which cost WebAssembly several instructions each.
  if (SmallWhole(xc) && SmallWhole(yc)) {
    const int cx = int(xc), cy = int(yc);
    WalkCircle(CircleWalk(R), [&](const CircleWalk& w) {
      if (RowsGone(t, yc, w.x, w.y)) return false;
      FourWholePoints(t, cx, cy, w.x, w.y);
      FourWholePoints(t, cx, cy, w.y, w.x);
      return true;
    });
    return true;
  }
  WalkCircle(CircleWalk(R), [&](const CircleWalk& w) {
    if (RowsGone(t, yc, w.x, w.y)) return false;
    CirclePoints(t, xc, yc, w.x, w.y);
    return true;
  });
  return true;
}

GRAPH_WIDE_END
}  // namespace graph::detail
