// triangle_fast.cpp - the filled triangle's fast form, for triangles whose rounded
// corners all lie in the frame: the same picture as triangle.cpp's fill rows and then
// its three outline Lines.
//
// Fill and outline share one colour, so the picture is the union of the fill rows and
// the outline's pixels, in whatever order they are stored. It is stored row by row: on
// each row, the fill's span (the positions advanced as the rule advances them) joined
// with the runs of the three Lines that cross the row, wherever they touch, instead of
// the fill first and then three Lines mostly over it.

#include "graphlib/walks.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

namespace {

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
    // (Without a branch, which the compiler would take for Min here: an edge runs
    // left or right at random.)
    const int leftward = -(dx < 0);
    xMin_ = x0 + (dx & leftward);
    xMax_ = x1 - (dx & leftward);
    if (dy == 0) {  // one row: a horizontal line or a single pixel
      kind_ = kOneRow;
      prev_ = xMin_;
      Choose(0, 0, xMax_ - xMin_, 0);
      return;
    }
    // Chosen without branches: an edge's kind follows no pattern from one triangle to
    // the next. Steep means one pixel a row (45 degrees is shallow, as in Line).
    const bool steep = dy > adx, right = !steep && dx > 0, left = !steep && !right;
    kind_ = Kind(kSteep + right + 2 * left);
    Choose(!right, !left, -!steep, !steep);
    prev_ = x0 + left;
    // Every kind's sum moves by dx / dy a row, P = 2dx over D = 2dy. It starts at
    //   steep: x0 + floor((2bt + a) / 2a) if x grows, else x0 - floor((2bt + a - 1) / 2a),
    //          which is floor((2a x0 - 2bt + a) / 2a): either way at x0 + 1/2;
    //   right: the next row's first column x0 + ks(t + 1), c = a:
    //          floor((2a (t + 1) - a + 2b - 1) / 2b + x0);
    //   left:  this row's first column x0 + 1 - ks(t + 1), c = a - 1:
    //          floor((a - 1 - 2a (t + 1)) / 2b + x0 + 1).
    const int q = steep * dy + right * (adx + 2 * dy - 1) - left * (adx + 1);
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
    lo = Max((v & loFromSum_) | (prev_ & ~loFromSum_), xMin_);
    hi = Min(((v & hiFromSum_) | (prev_ & ~hiFromSum_)) + hiOffset_, xMax_);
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
  int prev_ = 0;     // shallow: the column next to this row's run; one row: the run's start
  int xMin_, xMax_;  // the edge's columns
  int loFromSum_ = 0, hiFromSum_ = 0, hiOffset_ = 0, prevFromSum_ = 0;
};

// The row's fill span, p and q advanced first, as the fill does. (The positions stay
// near the frame here, so the rounding needs no saturation.)
[[gnu::always_inline]] inline void FillSpanOf(TriangleFill& f, double pStep, int& lo, int& hi) {
  f.p = f.p + pStep;
  f.q = f.q + f.qStep;
  // Rounding keeps the order, so the ends are the rounded lesser and greater position:
  // ordered as reals, without a branch. (WebAssembly's engine makes a branch of each
  // choice between reals, but not between integers: there the two are rounded first.)
#if defined(__wasm__)
  const int a = RoundSmall(f.p), b = RoundSmall(f.q);
  lo = Min(a, b);
  hi = Max(a, b);
#else
  lo = RoundInt(Min(f.p, f.q));
  hi = RoundInt(Max(f.p, f.q));
#endif
}

// Columns lo..hi of the row that starts at `line`, clipped to the screen unless the
// caller knows they lie on it.
template <bool kClip = true>
[[gnu::always_inline]] inline void Put(const Target& t, std::uint8_t* line, int lo, int hi) {
  if (kClip && !t.ClipColumns(lo, hi)) return;
  t.Store(line + lo, hi - lo + 1);
}

// Adds the run a..b to the row's span lo..hi where the two touch; stores it alone where
// they do not.
[[gnu::always_inline]] inline void Join(const Target& t, std::uint8_t* line, int& lo, int& hi,
                                        int a, int b) {
  if (a <= hi + 1 && b + 1 >= lo) {
    lo = Min(lo, a);
    hi = Max(hi, b);
  } else {
    Put(t, line, a, b);
  }
}

// Runs that do not all touch the row's span: each joined where it touches, stored on its
// own where it does not. Rare, so kept out of the row loops; its arguments are values,
// so that the loops' state need not be kept in memory for it.
[[gnu::noinline]] void Pieces(const Target& t, std::uint8_t* line, int lo, int hi, int e0, int e1,
                              int g0, int g1) {
  Join(t, line, lo, hi, e0, e1);
  Join(t, line, lo, hi, g0, g1);
  Put(t, line, lo, hi);
}

// The row lo..hi joined with the runs e0..e1 and g0..g1, each pixel stored once.
template <bool kClip = true>
[[gnu::always_inline]] inline void JoinedRow(const Target& t, std::uint8_t* line, int lo, int hi,
                                             int e0, int e1, int g0, int g1) {
  // A run touches lo..hi when it starts at most one past hi and ends at most one before
  // lo. Tested together, without a branch each: they nearly always do.
  const bool apart = (e0 > hi + 1) | (e1 + 1 < lo) | (g0 > hi + 1) | (g1 + 1 < lo);
  if (apart) [[unlikely]] {
    Pieces(t, line, lo, hi, e0, e1, g0, g1);
    return;
  }
  Put<kClip>(t, line, Min(lo, Min(e0, g0)), Max(hi, Max(e1, g1)));
}

// The run a..b, of an edge of kind K, stored on its own: a steep edge's one pixel, a
// shallow edge's run.
template <EdgeWalk::Kind K, bool kClip>
[[gnu::always_inline]] inline void PutRun(const Target& t, std::uint8_t* line, int a, int b) {
  if constexpr (K == EdgeWalk::kSteep) {
    if (!kClip || t.ColumnOnScreen(a)) line[a] = t.colour;
  } else {
    Put<kClip>(t, line, a, b);
  }
}

// Rows first..last (1 or below, none an edge's last), each crossed by the edges e and g,
// of kinds KE and KG; clipped to the screen if kClip. kAligned: the fill's end on g's
// side is g's own position on each row (see UnionRows).
//
// The fill's end on the long edge e's side is that edge one row further on, so a shallow
// long edge leaves a gap beside the span on one row in five, in no pattern a predictor
// can follow: e's run is stored on its own on every row, as is a steep edge's pixel,
// which costs less than a join. A shallow g is joined with the span: without a test
// where it is aligned, as its run then holds that end of the span; else where it
// touches, and stored on its own where it does not.
template <EdgeWalk::Kind KE, EdgeWalk::Kind KG, bool kClip, bool kAligned>
void TwoEdgeRows(const Target& target, TriangleFill& walk, double pStep, int first, int last,
                 EdgeWalk& eOut, EdgeWalk& gOut) {
  // Local copies: the frame is stored through a byte pointer, which may alias anything
  // the caller owns, and would make every row reload and store back all of this.
  const Target t = target;
  TriangleFill f = walk;
  EdgeWalk e = eOut, g = gOut;
  std::uint8_t* const end = t.RowAt(last + 1);
  for (std::uint8_t* line = t.RowAt(first); line != end; line += kWidth) {
    int e0, e1, g0, g1, lo, hi;
    e.template Row<KE>(e0, e1);
    g.template Row<KG>(g0, g1);
    FillSpanOf(f, pStep, lo, hi);
    PutRun<KE, kClip>(t, line, e0, e1);
    if constexpr (KG == EdgeWalk::kSteep) {
      PutRun<KG, kClip>(t, line, g0, g1);
    } else if constexpr (kAligned) {
      lo = Min(lo, g0);
      hi = Max(hi, g1);
    } else {
      Join(t, line, lo, hi, g0, g1);
    }
    Put<kClip>(t, line, lo, hi);
  }
  walk = f;
  eOut = e;
  gOut = g;
}

// The row loops for every pair of edge kinds but one row: with the clip, without it, and
// without it for a g aligned with the fill.
using RowLoop = void (*)(const Target&, TriangleFill&, double, int, int, EdgeWalk&, EdgeWalk&);
template <bool kClip, bool kAligned, EdgeWalk::Kind... K>
struct RowLoops {
  template <EdgeWalk::Kind KE>
  static constexpr RowLoop kRow[sizeof...(K)] = {TwoEdgeRows<KE, K, kClip, kAligned>...};
  static constexpr const RowLoop* kTable[sizeof...(K)] = {kRow<K>...};
};
template <bool kClip, bool kAligned>
using Loops = RowLoops<kClip, kAligned, EdgeWalk::kSteep, EdgeWalk::kRight, EdgeWalk::kLeft>;

// The same for edges of any kinds but one row: one jump, through a table, to the loop
// for the pair, with the clip to the screen where `clip` says the columns may need it
// (g is then never taken as aligned).
void TwoEdgeRows(const Target& t, TriangleFill& f, double pStep, int first, int last, EdgeWalk& e,
                 EdgeWalk& g, bool clip, bool aligned) {
  // A one-row edge has no row before its last, so it never comes here with rows.
  if (last < first) return;
  const int ke = e.kind() - EdgeWalk::kSteep, kg = g.kind() - EdgeWalk::kSteep;
  const RowLoop* const* table = clip      ? Loops<true, false>::kTable
                                : aligned ? Loops<false, true>::kTable
                                          : Loops<false, false>::kTable;
  table[ke][kg](t, f, pStep, first, last, e, g);
}

// Row `row` on its own, where edges start or end: e's run, the run of the short side,
// joined from g's and (on the middle row) h's, which meet at the middle corner, and the
// fill's span when `filled` (p's step pStep). Row 0 only advances them.
void OneRow(const Target& t, TriangleFill& f, bool filled, double pStep, int row, EdgeWalk& e,
            EdgeWalk& g, EdgeWalk* h = nullptr) {
  int e0, e1, g0, g1, lo, hi;
  e.AnyRow(e0, e1);
  g.AnyRow(g0, g1);
  if (h != nullptr) {
    int h0, h1;
    h->AnyRow(h0, h1);
    g0 = Min(g0, h0);
    g1 = Max(g1, h1);
  }
  if (filled) {
    FillSpanOf(f, pStep, lo, hi);
  } else {
    lo = e0;
    hi = e1;
  }
  if (row >= 1) JoinedRow(t, t.RowAt(row), lo, hi, e0, e1, g0, g1);
}

// A filled triangle, rounded corners in the frame. The edges are walked from the top
// corner u (by rounded y) down: the long edge u-w on every row, u-v down to the middle
// row and v-w from it on. The fill starts on u's row and ends on w's row or the one
// above.
void UnionRows(const Target& s, TriangleFill& f, int ux, int uy, int vx, int vy, int wx, int wy) {
  EdgeWalk lng(ux, uy, wx, wy), upper(ux, uy, vx, vy), lower(vx, vy, wx, wy);
  // The row loops leave out the clip to the screen: the runs keep to their edges'
  // columns and the fill to the corners', so all lie in 1..bx-1 when no corner is in
  // column 0 (the corners lie in columns below bx). The fill can leave the corners'
  // columns in one case: when the top two corners share a rounded row but not a real y,
  // p never moves before the middle row and then leaves the top corner with the lower
  // edge's step (the two steps differ, unless that step is 0). Otherwise, rare, the
  // rows take the loops that clip.
  const bool inside = Min(ux, Min(vx, wx)) >= 1;
  int row = uy;
  if (row == 0 && row < vy) OneRow(s, f, true, f.pAbove, row++, lng, upper);
  TwoEdgeRows(s, f, f.pAbove, row, vy - 1, lng, upper, !inside, false);
  // The middle row, crossed by all three; the upper edge ends there.
  OneRow(s, f, vy <= f.last, f.pAt, vy, lng, upper, &lower);
  if (vy == wy) return;
  // Rows below; the last, where both edges end, on its own.
  //
  // When the top corner lies above the middle one (the general form: the flat forms
  // start on the middle row), p reaches the middle corner's column on the row above that
  // corner's and stays there on the middle row: from there on it is the lower edge's own
  // position, its sum off by far less than 2^-30. Rounded, that is the column nearest
  // where the edge crosses the row, which a shallow edge's run holds, so the run is
  // joined with the span untested (aligned). Not so in the flat forms, whose p runs a
  // row ahead as above the middle row; and where the top two corners share a rounded
  // row but not a real y, p leaves the top corner, and those rows take the loops that
  // clip, which test (but for a vertical lower edge, whose pixels are stored on their
  // own).
  const bool clip = !inside || (uy == vy && f.pBelow != f.pAt);
  const bool aligned = f.first < f.mid;
  TwoEdgeRows(s, f, f.pBelow, vy + 1, wy - 1, lng, lower, clip, aligned);
  OneRow(s, f, wy <= f.last, f.pBelow, wy, lng, lower);
}

}  // namespace

bool FastFilledTriangle(const TriangleFill& fill, const TriangleCorner order[3]) {
  if (fill.last < fill.first) return false;
  const Target t;
  for (int i = 0; i < 3; ++i)
    if (order[i].X < 0 || order[i].X >= t.bx || order[i].Y < 0 || order[i].Y >= t.by) return false;
  // Rounding keeps the order of the real y, so the rounded y are in order too.
  TriangleFill f = fill;
  UnionRows(t, f, order[0].X, order[0].Y, order[1].X, order[1].Y, order[2].X, order[2].Y);
  return true;
}

GRAPH_WIDE_END
}  // namespace graph::detail
