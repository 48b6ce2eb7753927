// walks.h - the pieces of the round shapes' and the triangle's rules that their plain
// walks (circle.cpp, ellipse.cpp, triangle.cpp) share with the fast forms beside them
// (circle_fast.cpp, ellipse_fast.cpp, triangle_fast.cpp), written once; and the fast
// forms' entries, each with the limits of what it covers.
//
// A fast form draws the very pixels of the plain walk, in less time, for the arguments
// it covers; for any other it declines (returns false, having drawn nothing) and the
// plain walk draws.
#pragma once

#include <cstdint>

#include "graphlib/stores.h"

namespace graph::detail {
GRAPH_WIDE_BEGIN

// The lesser and the greater of two values, as std::min and std::max give them, for the
// fast forms, which use no standard template (see "The two builds of the fast shapes").
template <class T>
constexpr T Min(T a, T b) {
  return b < a ? b : a;
}
template <class T>
constexpr T Max(T a, T b) {
  return a < b ? b : a;
}

// ---- Circle: the midpoint walk of one octant, from (0, R) until x catches up with y.

// All three are 16-bit signed. Only d ever leaves the 16-bit range and wraps: x grows
// from 0 while y, starting at R, shrinks, so the walk stops with x at most 32767 and
// y at least -1; x and y are held as int only to spare the conversions.
struct CircleWalk {
  int x, y;
  std::int16_t d;

  explicit CircleWalk(std::int16_t R) : x(0), y(R), d(std::int16_t(1 - R)) {}
  CircleWalk(int x0, int y0, std::int16_t d0) : x(x0), y(y0), d(d0) {}

  bool Last() const { return x >= y; }  // signed: the walk stops after this step
  void Step() {
    x = x + 1;
    // -1 where the midpoint lies inside (stay on this row), 0 where it does not (step y
    // inwards): the sign of d as a number, so that the step holds no branch on it, which
    // no predictor guesses well, and d's own chain stays a shift, an and and an add.
    const int inside = d >> 15;
    // d + 2x + 1 inside, d + 2(x - y) + 1 outside, with the new x and y.
    const int down = 2 * (y - 1);
    d = std::int16_t(d + 2 * x + 1 - down + (down & inside));
    y = y - 1 - inside;
  }
};

// Calls go(w) at every step from w on, the step's plot; stops after the last step or
// where go returns false (a fast form that knows nothing later reaches the screen).
// Returns the step it stopped at.
template <class Go>
CircleWalk WalkCircle(CircleWalk w, Go go) {
  while (go(static_cast<const CircleWalk&>(w)) && !w.Last()) w.Step();
  return w;
}

// The point (x, y) mirrored into the four quadrants around the centre, in the rules'
// order: (xc + x, yc + y), (xc - x, yc + y), (xc + x, yc - y), (xc - x, yc - y).
inline void FourPoints(const Target& t, double xc, double yc, double x, double y) {
  t.Pixel(xc + x, yc + y);
  t.Pixel(xc - x, yc + y);
  t.Pixel(xc + x, yc - y);
  t.Pixel(xc - x, yc - y);
}

// FourPoints around a whole-number centre (within 30000, offsets below 2^15): there
// every coordinate is a small whole number, which rounds to itself, so PutPixel's test
// comes down to integer bounds, each row and each column tested once for its two points.
inline void FourWholePoints(const Target& t, int cx, int cy, int x, int y) {
  const bool right = t.ColumnOnScreen(cx + x), left = t.ColumnOnScreen(cx - x);
  const int rows[] = {cy + y, cy - y};
  for (const int row : rows) {
    if (!t.RowOnScreen(row)) continue;
    std::uint8_t* const p = t.RowAt(row);
    if (right) p[cx + x] = t.colour;
    if (left) p[cx - x] = t.colour;
  }
}

// The circle's plot of one step: the eight mirrored points, in the rule's order.
inline void CirclePoints(const Target& t, double xc, double yc, int x, int y) {
  FourPoints(t, xc, yc, x, y);
  FourPoints(t, xc, yc, y, x);
}

// Radii up to this one keep the 16-bit decision term in range: the walk is the exact
// integer walk, and its closed form (circle_fast.cpp) holds.
inline constexpr int kCircleExactRadius = 16556;
// Outlines from this radius on find the steps that reach the screen in closed form;
// below, the walk ends once nothing later can reach it.
inline constexpr int kCircleRangedOutline = 1025;
// Filled discs from this radius on take their rows' widths in closed form, not walked.
inline constexpr int kCircleLargeDisc = 512;

// Outline: radii 1..kCircleExactRadius. Filled: radii 0 and up.
GRAPH_INTERNAL bool FastCircle(double xc, double yc, std::int16_t R, bool filled);

// ---- Ellipse.

// The region-2 start value: the ellipse function at the midpoint (x + 0.5, y - 1), with
// the x and y that region 1 left, rounded to a whole number (as a real: inside the
// 32-bit range that is the 32-bit rounding; beyond it the rounded real is used as it is).
inline double EllipseRegion2Start(double rx2, double ry2, double x, double y) {
  return RoundWhole(ry2 * ((x + 0.5) * (x + 0.5)) + rx2 * ((y - 1.0) * (y - 1.0)) - rx2 * ry2);
}

// Whole-number radii up to this one walk in integers: every working value of the real
// walk is then a whole number or a multiple of 0.25 far below 2^53, so exact.
inline constexpr int kEllipseWholeRadius = 2048;
// Centres within this of 0 make every sum of centre and offset a small whole number.
inline constexpr double kEllipseWholeCentre = 30000.0;

// Whole-number radii up to kEllipseWholeRadius in magnitude, either mode.
GRAPH_INTERNAL bool FastEllipse(double xc, double yc, double rx, double ry, bool filled);

GRAPH_WIDE_END

// ---- Triangle: the fill's two running positions, advanced before each row is drawn.
// (Shared by both builds of the fast forms: the plain triangle.cpp plans the fill.)

struct TriangleFill {
  double p = 0, q = 0;
  double pAbove = 0, pAt = 0, pBelow = 0;  // p's step on rows above, on and below `mid`
  double qStep = 0;
  int first = 0, mid = 0, last = -1;  // rows first..last; last < first: none

  double PStep(int row) const { return row < mid ? pAbove : row == mid ? pAt : pBelow; }
};

struct TriangleCorner {
  double y;           // as given: decides the order
  std::int16_t X, Y;  // rounded: used for everything else
};

// The fill of a filled triangle, chosen by the corners' real y (triangle.cpp): `order`
// receives the corners by real y, ties in the order given.
GRAPH_INTERNAL TriangleFill PlanTriangleFill(const TriangleCorner corner[3],
                                             TriangleCorner order[3]);

GRAPH_WIDE_BEGIN
// A filled triangle whose rounded corners all lie in the frame (0..bx-1, 0..by-1), and
// whose fill has a row: its fill rows and outline stored as their union, row by row.
// `order`: the corners by real y.
GRAPH_INTERNAL bool FastFilledTriangle(const TriangleFill& fill, const TriangleCorner order[3]);

// Target::Store as this build of the fast forms has it (for the tests).
GRAPH_INTERNAL void StoreRun(std::uint8_t* p, int n);
GRAPH_WIDE_END

// ---- The two builds of the fast shapes.
//
// The fast forms of the circle, the ellipse and the filled triangle are compiled twice
// into the one library: the plain build, for the instruction set the whole library is
// built for, runs on every processor; the wide build, the same sources compiled for
// AVX-512 (with BMI2), stores every run of up to a screen row inline (StoreRunAvx512,
// stores.h), so that the shapes' row loops make no call and keep their registers. The
// library picks one at start from what the processor reports, and the shapes call their
// entries through `shapeEntries`. Measured on an AVX-512 machine, the plain build, even
// with inline 16-byte stores for runs of up to a screen row, leaves the filled triangle
// at 1.7 times its floor and the small filled ellipse at 1.4; the wide build, 1.2 each
// (docs/performance.md).
//
// The pieces, and what each guards against:
//   - graphlib/CMakeLists.txt builds the wide objects (graphlib_wide, GRAPH_WIDE defined
//     in them) into the library, and tells the library it has them (GRAPH_WIDE_SHAPES).
//   - Code the linker keeps one copy of by name must not hold AVX-512 instructions, or
//     the plain code could end up calling it: so in the wide objects every inline helper
//     of the library lives in the inline namespace graph::detail::wide (GRAPH_WIDE_BEGIN
//     in stores.h, and putpixel.h's own), and the fast forms use no template of the
//     standard library (walks.h has its own Min and Max for them).
//   - fast_entries.cpp lists each build's entries as one table, kBuildEntries;
//     stores.cpp chooses between the two tables at start (shapeBuilds) and knows when the
//     processor and the system can run the wide one.
//   - tools/check-wide.sh, a test (tests/lib-shapes.cmake), reads the wide objects'
//     symbols: every name they define is in graph::detail::wide and none runs at start.
//   - The differential and fast-form tests draw with each build the processor runs
//     (WithEachShapeBuild, tests/differential.h); where it lacks AVX-512, the test
//     ShapeBuilds.TheWideBuildIsChosenWhereTheProcessorRunsIt says so by being skipped.
enum class ShapeBuild : std::uint8_t { kPlain, kAvx512 };

struct ShapeEntries {
  bool (*circle)(double xc, double yc, std::int16_t R, bool filled);
  bool (*ellipse)(double xc, double yc, double rx, double ry, bool filled);
  bool (*filledTriangle)(const TriangleFill& fill, const TriangleCorner order[3]);
  void (*storeRun)(std::uint8_t* p, int n);
};

GRAPH_WIDE_BEGIN
// This build's entries (fast_entries.cpp).
extern const ShapeEntries kBuildEntries GRAPH_INTERNAL;
GRAPH_WIDE_END

// The entries of the build in use.
extern const ShapeEntries* shapeEntries GRAPH_INTERNAL;
extern const Choice<ShapeBuild> shapeBuilds GRAPH_INTERNAL;

}  // namespace graph::detail
