// triangle.cpp - Triangle: a scanline fill of horizontal Lines, then the outline.
//
// The fill walks two x positions down the triangle, one row at a time, each advanced by
// its slope (change of x per row) before the row is drawn. The unrounded y values decide
// which corner is top, middle or bottom and which form runs; every position, difference
// and row number comes from the rounded corners. A fill row is a horizontal Line between
// whole numbers, stored directly as one clipped span; the outline goes through Line.
//
// A filled triangle whose rounded corners all lie in the frame takes a quicker way to
// the same picture. Fill and outline share one colour, so the picture is the union of the fill
// rows and the outline's pixels, in whatever order they are stored; it is stored row by
// row, the fill span and the outline's runs on each row joined wherever they touch,
// instead of the fill first and then three Lines mostly over it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "graphlib/internal.h"

namespace graph {

namespace {

// 16-bit signed difference of two rounded coordinates (wraps, as 16-bit arithmetic does).
std::int16_t Diff16(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a - b); }

// The fill of one call: rows first..last, both included, with two running positions
// advanced before each row is drawn; p's step may change at the row `mid`.
struct FillWalk {
  double p = 0, q = 0;
  double pAbove = 0, pAt = 0, pBelow = 0;  // p's step on rows above, on and below `mid`
  double qStep = 0;
  int first = 0, mid = 0, last = -1;       // last < first: nothing is filled
};

struct Corner {
  double y;          // as given: decides the order
  std::int16_t X, Y; // rounded: used for everything else
};

// General form: three pairwise different y, T, M and B in the order of the real y. The
// long edge runs T to B (q), the short edge T to M and then M to B (p); on row yM itself
// the short edge does not move.
FillWalk GeneralFill(const Corner* t, const Corner* m, const Corner* b) {
  auto slope = [](std::int16_t dx, std::int16_t dy) {
    return dx != 0 && dy != 0 ? double(dx) / double(dy) : 0.0;
  };
  FillWalk f;
  f.p = f.q = t->X;
  f.pAbove = slope(Diff16(m->X, t->X), Diff16(m->Y, t->Y));
  f.pAt = 0.0;
  f.pBelow = slope(Diff16(b->X, m->X), Diff16(b->Y, m->Y));
  f.qStep = slope(Diff16(b->X, t->X), Diff16(b->Y, t->Y));
  f.first = t->Y;
  f.mid = m->Y;
  f.last = b->Y;
  return f;
}

// Flat form: two corners share a y. Positions p and q start where the case says and
// step by the slope of their edge, (aX - aToX) / (aY - aToY) and likewise for q; rows
// first..last.
FillWalk FlatFill(double a, std::int16_t aX, std::int16_t aY, std::int16_t aToX,
                  std::int16_t aToY, double b, std::int16_t bX, std::int16_t bY,
                  std::int16_t bToX, std::int16_t bToY, int first, int last) {
  FillWalk f;
  f.first = f.mid = first;
  // An empty range computes no slope; a non-empty one has a rounded y difference
  // that is not zero, so nothing is divided by zero.
  if (last < first) return f;
  f.p = a;
  f.pAbove = f.pAt = f.pBelow = double(Diff16(aX, aToX)) / double(Diff16(aY, aToY));
  f.q = b;
  f.qStep = double(Diff16(bX, bToX)) / double(Diff16(bY, bToY));
  f.last = last;
  return f;
}

// The fill of a filled Triangle, chosen by the unrounded y values; `order` holds the
// corners in the order of those.
FillWalk PlanFill(double y1, double y2, double y3, std::int16_t X1, std::int16_t Y1,
                  std::int16_t X2, std::int16_t Y2, std::int16_t X3, std::int16_t Y3,
                  const Corner* order) {
  if (y1 != y2 && y1 != y3 && y2 != y3) return GeneralFill(&order[0], &order[1], &order[2]);
  if (y1 < y3 && y2 < y3)  // A: apex corner 3, below
    return FlatFill(X2, X2, Y2, X3, Y3, X1, X1, Y1, X3, Y3, Y1, Y3 - 1);
  if (y1 < y2 && y3 < y2)  // B: apex corner 2, below
    return FlatFill(X1, X1, Y1, X2, Y2, X3, X3, Y3, X2, Y2, Y3, Y2 - 1);
  if (y3 < y1 && y2 < y1)  // C: apex corner 1, below
    return FlatFill(X3, X3, Y3, X1, Y1, X2, X2, Y2, X1, Y1, Y2, Y1 - 1);
  if (y1 > y3 && y2 > y3)  // D: apex corner 3, above
    return FlatFill(X3, X2, Y2, X3, Y3, X3, X1, Y1, X3, Y3, Y3, Y1 - 1);
  if (y3 > y2 && y1 > y2)  // E: apex corner 2, above
    return FlatFill(X2, X3, Y3, X2, Y2, X2, X1, Y1, X2, Y2, Y2, Y1 - 1);
  if (y2 > y1 && y3 > y1)  // F: apex corner 1, above
    return FlatFill(X1, X2, Y2, X1, Y1, X1, X3, Y3, X1, Y1, Y1, Y3 - 1);
  return FillWalk{};  // three equal y: no row is filled
}

// The fill as Lines of whole numbers, each stored as one clipped span (a row is a
// rounded corner's y or between two, so 16-bit). Rows outside 1..MaxY-1 fail Line's
// screen test whatever their columns: above the screen they only advance the positions,
// below it they end the fill.
void DrawFill(const Target& t, FillWalk f) {
  // An int counter: the last row may be 32767, where a 16-bit counter would wrap.
  const int last = std::min(f.last, t.by - 1);
  for (int row = f.first; row <= last; ++row) {
    f.p = f.p + (row < f.mid ? f.pAbove : row == f.mid ? f.pAt : f.pBelow);
    f.q = f.q + f.qStep;
    if (row > 0) t.Row(RoundLib(f.p), RoundLib(f.q), row);
  }
}

// The pixels of one outline Line between two rounded corners, row by row from its upper
// end down: on each row a Line's pixels are one run of columns.
//
// Line steps Bresenham's walk from its left end; its minor coordinate after k major steps
// is floor((2bk + a) / 2a), a and b the major and minor extents. Counted from the upper
// end instead, it is floor((2bk + c) / 2a) with c = a when the upper end is the left one
// and c = a - 1 when it is the right one (the tie d = 0 then falls on the other side).
// A steep line has one pixel a row. A shallow line's run on row t holds the steps k with
// ks(t) <= k < ks(t + 1), ks(t) = ceil((2at - c) / 2b); the last row's run ends at the
// lower end.
//
// Each of these is the floor of (P t + Q) / D for whole P, Q and D > 0, and is walked as
// a 32.32 fixed-point sum: start ceil(2^32 Q / D), step ceil(2^32 P / D). The sum is then
// never below the true value and exceeds it by less than (t + 1) 2^-32, which stays
// under 1 / D, the smallest distance from a true value that is not whole up to the next
// whole number, while (t + 1) D < 2^32: true here by far, the corners lying in the frame.
// So the sum's integer part is the true floor, with one addition a row.
class EdgeWalk {
 public:
  enum Kind : unsigned char { kOneRow, kSteep, kRight, kLeft };

  // y0 <= y1.
  EdgeWalk(int x0, int y0, int x1, int y1) {
    const int dy = y1 - y0, dx = x1 - x0, adx = dx < 0 ? -dx : dx;
    xMin_ = std::min(x0, x1);
    xMax_ = std::max(x0, x1);
    if (dy == 0) {  // one row: a horizontal line or a single pixel
      kind_ = kOneRow;
      prev_ = xMin_;
      Choose(0, 0, xMax_ - xMin_, 0);
      return;
    }
    // Chosen without branches: an edge's kind follows no pattern from one triangle to
    // the next. Steep means one pixel a row (45 degrees is shallow, as in Line).
    const bool steep = dy > adx, right = !steep && dx > 0, left = !steep && !right;
    kind_ = steep ? kSteep : right ? kRight : kLeft;
    Choose(!right, !left, steep ? 0 : -1, !steep);
    prev_ = x0 + left;
    // Every kind's sum moves by dx / dy a row, P = 2dx over D = 2dy. It starts at
    //   steep: x0 + floor((2bt + a) / 2a) if x grows, else x0 - floor((2bt + a - 1) / 2a),
    //          which is floor((2a x0 - 2bt + a) / 2a): either way at x0 + 1/2;
    //   right: the next row's first column x0 + ks(t + 1), c = a:
    //          floor((2a (t + 1) - a + 2b - 1) / 2b + x0);
    //   left:  this row's first column x0 + 1 - ks(t + 1), c = a - 1:
    //          floor((a - 1 - 2a (t + 1)) / 2b + x0 + 1).
    const int q = steep ? dy : right ? adx + 2 * dy - 1 : -adx - 1;
    acc_ = (std::int64_t(prev_) << 32) + CeilDiv(std::int64_t(q) << 32, 2 * dy);
    step_ = CeilDiv(std::int64_t(dx) << 32, dy);
  }

  Kind kind() const { return kind_; }

  // The current row's run, lo..hi, and the step to the row below, for an edge of kind
  // K and a row before its last (there a shallow edge's sum runs past its lower end).
  template <Kind K>
  [[gnu::always_inline]] void Row(int& lo, int& hi) {
    const int v = int(acc_ >> 32);
    acc_ += step_;
    if constexpr (K == kSteep) {
      lo = hi = v;
    } else if constexpr (K == kRight) {
      lo = prev_;
      hi = v - 1;
      prev_ = v;
    } else {
      static_assert(K == kLeft, "a one-row edge has no row before its last");
      lo = v;
      hi = prev_ - 1;
      prev_ = v;
    }
  }
  // The same for any row, the last one included, whatever the kind: without a branch
  // on it, as the kinds of a triangle's edges follow no pattern. Each bound comes from
  // the sum or from prev_, offset, and is clipped to the edge's columns, which changes a
  // run only on a shallow edge's last row.
  void AnyRow(int& lo, int& hi) {
    const int v = int(acc_ >> 32);
    acc_ += step_;
    lo = std::max((v & loFromSum_) | (prev_ & ~loFromSum_), xMin_);
    hi = std::min(((v & hiFromSum_) | (prev_ & ~hiFromSum_)) + hiOffset_, xMax_);
    prev_ = (v & prevFromSum_) | (prev_ & ~prevFromSum_);
  }

 private:
  // ceil(n / d) for n = m 2^32 with |m| < 2^10 and 0 < d < 2^9, as here (the frame is
  // at most 320 by 200). The quotient is below 2^42, so in floating point it lies within
  // 2^-11 of the true one, which is whole or at least 1 / d > 2^-9 from any whole number:
  // truncated, it is the true quotient truncated, then corrected upwards where that falls
  // short. (Faster than a 64-bit integer division.)
  static std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = std::int64_t(double(n) / double(d));
    return q + (q * d < n);
  }

  // AnyRow's choices, all ones or 0, and the offset of hi, for each kind.
  void Choose(int loFromSum, int hiFromSum, int hiOffset, int prevFromSum) {
    loFromSum_ = -loFromSum;
    hiFromSum_ = -hiFromSum;
    hiOffset_ = hiOffset;
    prevFromSum_ = -prevFromSum;
  }

  Kind kind_;
  std::int64_t acc_ = 0, step_ = 0;
  int prev_ = 0;  // shallow: the column next to this row's run; one row: the run's start
  int xMin_, xMax_;  // the edge's columns
  int loFromSum_ = 0, hiFromSum_ = 0, hiOffset_ = 0, prevFromSum_ = 0;
};

// The row's fill span, p and q advanced first, as the fill does.
[[gnu::always_inline]] inline void FillSpanOf(FillWalk& f, double pStep, int& lo, int& hi) {
  f.p = f.p + pStep;
  f.q = f.q + f.qStep;
  const int a = detail::RoundNearest(f.p), b = detail::RoundNearest(f.q);
  lo = std::min(a, b);
  hi = std::max(a, b);
}

// A colour, and the same byte repeated for the wider stores: made once for a run of
// rows instead of once a row.
struct Colours {
  std::uint8_t c;
  std::uint64_t c8;
#if defined(__SSE2__)
  __m128i c16;
#endif
  explicit Colours(std::uint8_t colour)
      : c(colour),
        c8(0x0101010101010101ull * colour)
#if defined(__SSE2__)
        ,
        c16(_mm_set1_epi8(char(colour)))
#endif
  {
  }
};

// FillSpan's stores, with the colour's wide forms made once for a run of rows rather
// than for every span.
[[gnu::always_inline]] inline void StoreSpan(std::uint8_t* p, const Colours& k, int n) {
  if (n >= 16) {
#if defined(__SSE2__)
    if (n <= 64) {
      std::uint8_t* const end = p + n;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), k.c16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), k.c16);
      if (n > 32) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), k.c16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 32), k.c16);
      }
      return;
    }
#endif
    FillSpan(p, k.c, n);
  } else if (n >= 8) {
    std::memcpy(p, &k.c8, 8);
    std::memcpy(p + n - 8, &k.c8, 8);
  } else if (n >= 4) {
    const std::uint32_t v = std::uint32_t(k.c8);
    std::memcpy(p, &v, 4);
    std::memcpy(p + n - 4, &v, 4);
  } else {
    p[0] = k.c;
    p[n - 1] = k.c;
    p[n >> 1] = k.c;
  }
}

// Stores a triangle's rows into the frame.
struct RowStore {
  std::uint8_t* buffer;
  int right;  // the last column the screen test admits
  std::uint8_t colour;

  // Columns lo..hi of the row that starts at `line`, clipped to the screen unless the
  // caller knows they lie on it.
  template <bool kClip = true>
  [[gnu::always_inline]] static void Put(std::uint8_t* line, const Colours& k, int right, int lo,
                                         int hi) {
    if constexpr (kClip) {
      lo = std::max(lo, 1);
      hi = std::min(hi, right);
      if (lo > hi) return;
    }
    StoreSpan(line + lo, k, hi - lo + 1);
  }
  // Adds the run a..b to the row's span lo..hi where the two touch; stores it alone
  // where they do not.
  static void Join(std::uint8_t* line, const Colours& k, int right, int& lo, int& hi, int a,
                   int b) {
    if (a <= hi + 1 && b + 1 >= lo) {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    } else {
      Put(line, k, right, a, b);
    }
  }
  // Runs that do not all touch the row's span: each joined where it touches, stored on
  // its own where it does not. Rare, so kept out of the row loops; its arguments are
  // values, so that the loops' state need not be kept in memory for it.
  [[gnu::noinline]] static void Pieces(std::uint8_t* line, std::uint8_t colour, int right,
                                       int lo, int hi, int e0, int e1, int g0, int g1) {
    const Colours k(colour);
    Join(line, k, right, lo, hi, e0, e1);
    Join(line, k, right, lo, hi, g0, g1);
    Put(line, k, right, lo, hi);
  }
  // The row lo..hi joined with the runs e0..e1 and g0..g1, each pixel stored once.
  template <bool kClip = true>
  [[gnu::always_inline]] void Row(std::uint8_t* line, const Colours& k, int lo, int hi, int e0,
                                  int e1, int g0, int g1) const {
    // A run touches lo..hi when it starts at most one past hi and ends at most one
    // before lo. Tested together, without a branch each: they nearly always do.
    const bool apart = (e0 > hi + 1) | (e1 + 1 < lo) | (g0 > hi + 1) | (g1 + 1 < lo);
    if (apart) [[unlikely]] {
      Pieces(line, k.c, right, lo, hi, e0, e1, g0, g1);
      return;
    }
    Put<kClip>(line, k, right, std::min(lo, std::min(e0, g0)),
                    std::max(hi, std::max(e1, g1)));
  }
};

// Rows first..last (1 or below, none an edge's last), each crossed by the edges e and g,
// of kinds KE and KG; clipped to the screen if kClip.
template <EdgeWalk::Kind KE, EdgeWalk::Kind KG, bool kClip>
void TwoEdgeRows(const RowStore& store, FillWalk& walk, double pStep, int first, int last,
                 EdgeWalk& eOut, EdgeWalk& gOut) {
  // Local copies: the frame is stored through a byte pointer, which may alias anything
  // the caller owns, and would make every row reload and store back all of this.
  const RowStore s = store;
  FillWalk f = walk;
  EdgeWalk e = eOut, g = gOut;
  const Colours k(s.colour);
  std::uint8_t* const end = s.buffer + kWidth * (last + 1);
  for (std::uint8_t* line = s.buffer + kWidth * first; line != end; line += kWidth) {
    int e0, e1, g0, g1, lo, hi;
    e.template Row<KE>(e0, e1);
    g.template Row<KG>(g0, g1);
    FillSpanOf(f, pStep, lo, hi);
    s.Row<kClip>(line, k, lo, hi, e0, e1, g0, g1);
  }
  walk = f;
  eOut = e;
  gOut = g;
}

// The same for edges of any kinds but one row: one jump, through a table, to the loop
// for the pair, with the clip to the screen where `clip` says the columns may need it.
void TwoEdgeRows(const RowStore& s, FillWalk& f, double pStep, int first, int last, EdgeWalk& e,
                 EdgeWalk& g, bool clip) {
  using Loop = void (*)(const RowStore&, FillWalk&, double, int, int, EdgeWalk&, EdgeWalk&);
  using K = EdgeWalk::Kind;
#define TRIANGLE_LOOPS(C)                                                                   \
  {{TwoEdgeRows<K::kSteep, K::kSteep, C>, TwoEdgeRows<K::kSteep, K::kRight, C>,            \
    TwoEdgeRows<K::kSteep, K::kLeft, C>},                                                  \
   {TwoEdgeRows<K::kRight, K::kSteep, C>, TwoEdgeRows<K::kRight, K::kRight, C>,            \
    TwoEdgeRows<K::kRight, K::kLeft, C>},                                                  \
   {TwoEdgeRows<K::kLeft, K::kSteep, C>, TwoEdgeRows<K::kLeft, K::kRight, C>,              \
    TwoEdgeRows<K::kLeft, K::kLeft, C>}}
  static constexpr Loop kLoops[2][3][3] = {TRIANGLE_LOOPS(false), TRIANGLE_LOOPS(true)};
#undef TRIANGLE_LOOPS
  // A one-row edge has no row before its last, so it never comes here with rows.
  if (last < first) return;
  kLoops[clip][e.kind() - K::kSteep][g.kind() - K::kSteep](s, f, pStep, first, last, e, g);
}

// Row `row` on its own, where edges start or end: e's run, the run of the short side,
// joined from g's and (on the middle row) h's, which meet at the middle corner, and the
// fill's span when `filled` (p's step pStep). Row 0 only advances them.
void OneRow(const RowStore& s, FillWalk& f, bool filled, double pStep, int row, EdgeWalk& e,
            EdgeWalk& g, EdgeWalk* h = nullptr) {
  int e0, e1, g0, g1, lo, hi;
  e.AnyRow(e0, e1);
  g.AnyRow(g0, g1);
  if (h != nullptr) {
    int h0, h1;
    h->AnyRow(h0, h1);
    g0 = std::min(g0, h0);
    g1 = std::max(g1, h1);
  }
  if (filled) {
    FillSpanOf(f, pStep, lo, hi);
  } else {
    lo = e0;
    hi = e1;
  }
  if (row >= 1) s.Row(s.buffer + kWidth * row, Colours(s.colour), lo, hi, e0, e1, g0, g1);
}

// A filled triangle, rounded corners in the frame. The edges are walked from the top
// corner u (by rounded y) down: the long edge u-w on every row, u-v down to the middle
// row and v-w from it on. The fill starts on u's row and ends on w's row or the one
// above.
void UnionRows(const RowStore& s, FillWalk& f, int ux, int uy, int vx, int vy, int wx, int wy) {
  EdgeWalk lng(ux, uy, wx, wy), upper(ux, uy, vx, vy), lower(vx, vy, wx, wy);
  // The row loops leave out the clip to the screen: the runs keep to their edges'
  // columns and the fill to the corners', so all lie in 1..right when no corner is in
  // column 0 (right at most the frame's last column). The fill can leave the corners'
  // columns in one case: when the top two corners share a rounded row but not a real y,
  // p never moves before the middle row and then leaves the top corner with the lower
  // edge's step (the two steps differ, unless that step is 0). Otherwise, rare, the
  // rows take the loops that clip.
  const bool inside = std::min(ux, std::min(vx, wx)) >= 1;
  int row = uy;
  if (row == 0 && row < vy) OneRow(s, f, true, f.pAbove, row++, lng, upper);
  TwoEdgeRows(s, f, f.pAbove, row, vy - 1, lng, upper, !inside);
  // The middle row, crossed by all three; the upper edge ends there.
  OneRow(s, f, vy <= f.last, f.pAt, vy, lng, upper, &lower);
  if (vy == wy) return;
  // Rows below; the last, where both edges end, on its own.
  TwoEdgeRows(s, f, f.pBelow, vy + 1, wy - 1, lng, lower,
              !inside || (uy == vy && f.pBelow != f.pAt));
  OneRow(s, f, wy <= f.last, f.pBelow, wy, lng, lower);
}

}  // namespace

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2) || std::isnan(x3) ||
      std::isnan(y3))
    return;  // NaN draws nothing
  const std::int16_t X1 = RoundLib(x1), Y1 = RoundLib(y1);
  const std::int16_t X2 = RoundLib(x2), Y2 = RoundLib(y2);
  const std::int16_t X3 = RoundLib(x3), Y3 = RoundLib(y3);
  const Target t;
  // The corners in the order of their real y, ties in the order given: each put at its
  // rank, without the branches of a sort, whose outcome no predictor can know.
  Corner order[3];
  order[(y2 < y1) + (y3 < y1)] = {y1, X1, Y1};
  order[(y1 <= y2) + (y3 < y2)] = {y2, X2, Y2};
  order[(y1 <= y3) + (y2 <= y3)] = {y3, X3, Y3};
  FillWalk fill;
  if (FillMode) fill = PlanFill(y1, y2, y3, X1, Y1, X2, Y2, X3, Y3, order);

  auto inFrame = [&t](int x, int y) { return x >= 0 && x < t.bx && y >= 0 && y < t.by; };
  if (fill.last >= fill.first && inFrame(X1, Y1) && inFrame(X2, Y2) && inFrame(X3, Y3)) {
    // Rounding keeps the order of the real y, so the rounded y are in order too.
    UnionRows({t.buffer, t.bx - 1, t.colour}, fill, order[0].X, order[0].Y, order[1].X,
              order[1].Y, order[2].X, order[2].Y);
    return;
  }

  DrawFill(t, fill);
  Line(x1, y1, x2, y2);
  Line(x2, y2, x3, y3);
  Line(x3, y3, x1, y1);
}

}  // namespace graph
