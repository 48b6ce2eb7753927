// Circle, Ellipse and Triangle against their literal transcriptions: many random calls
// with awkward values, in both fill modes, compared byte for byte after every call. A
// failure names the seed, the call and the first differing pixel.
//
// The reference walks every span pixel by pixel, so a filled shape of huge size costs it
// billions of steps; filled shapes therefore keep their radii and corners within a few
// thousand pixels, while outlines also get the extreme values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/random_values.h"
#include "tests/graphlib/reference_shapes.h"

namespace {

using testing_graph::GraphTest;

using differential::Num;

// Radii where the walks are easiest to get wrong: small whole ones, exact halves,
// (0, 0.5], negatives, fractions, zeros and now and then a large one.
double Radius(rv::NastyReals& r) {
  switch (r.Int(0, 8)) {
    case 0: return r.Int(0, 12);
    case 1: return r.Int(0, 120);
    case 2: return r.Int(-20, 40) + 0.5;
    case 3: return r.Chance(30) ? 0.5 : 0.5 * (1.0 - r.Unit());
    case 4: return -r.Int(0, 60) - (r.Chance(50) ? 0.0 : r.Unit());
    case 5: return r.Int(0, 100) + r.Unit();
    case 6: return r.Chance(50) ? 0.0 : -0.0;
    case 7: return r.Int(0, 40) + (r.Chance(50) ? 0.25 : 0.75);
    default: return r.Int(150, 1500) + (r.Chance(50) ? 0.0 : r.Unit());
  }
}

// Values beyond the screen's ranges that an outline must survive: huge radii, radii that
// wrap to small ones in 16 bits, and the values of NastyReals::Extreme.
double WildRadius(rv::NastyReals& r) {
  static constexpr double kWraps[] = {65536 + 7, 65536 - 4, -65536 + 9.5, 131072 + 3,
                                      32767,     32768,     40000,        1e6 + 0.5};
  if (r.Chance(40)) return kWraps[r.Int(0, 7)];
  return r.Chance(50) ? r.Extreme() : Radius(r);
}

class DifferentialShapesTest : public GraphTest {
 protected:
  // Runs `calls` random shapes on both sides, comparing after each one. `wild` lets
  // outlines take extreme values.
  void Run(std::uint64_t seed, int calls, bool wild) {
    rv::NastyReals r(seed);
    ref::RefCanvas c;
    c.MaxX = graph::MaxX;
    c.MaxY = graph::MaxY;
    std::memset(graph::BackBuffer, 0, 64000);

    for (int i = 0; i < calls; ++i) {
      const std::uint8_t color = std::uint8_t(r.Int(1, 255));
      const bool fill = r.Chance(50);
      differential::SetBoth(c, color, fill);
      const bool extreme = wild && !fill;
      auto X = [&] { return extreme ? r.Wild(320) : r.X(); };
      auto Y = [&] { return extreme ? r.Wild(200) : r.Y(); };
      auto R = [&] { return extreme ? WildRadius(r) : Radius(r); };

      std::string call = fill ? "filled " : "outline ";
      switch (r.Int(0, 2)) {
        case 0: {
          const double xc = X(), yc = Y(), rad = R();
          call += "Circle(" + Num(xc) + ", " + Num(yc) + ", " + Num(rad) + ")";
          graph::Circle(xc, yc, rad);
          ref::RefCircle(c, xc, yc, rad);
          break;
        }
        case 1: {
          const double xc = X(), yc = Y();
          const double rx = r.Chance(15) ? 0.0 : R();
          const double ry = r.Chance(15) ? rx : r.Chance(10) ? 0.0 : R();
          call += "Ellipse(" + Num(xc) + ", " + Num(yc) + ", " + Num(rx) + ", " + Num(ry) + ")";
          graph::Ellipse(xc, yc, rx, ry);
          ref::RefEllipse(c, xc, yc, rx, ry);
          break;
        }
        default: {
          // Corners often equal, or sharing a y, or with y values that round alike.
          const double x1 = X(), y1 = Y();
          const double x2 = r.Chance(20) ? r.Near(x1) : X();
          const double y2 = r.Chance(40) ? r.Near(y1) : Y();
          const double x3 = r.Chance(20) ? r.Near(x2) : X();
          const double y3 = r.Chance(40) ? r.Near(r.Chance(50) ? y1 : y2) : Y();
          call += "Triangle(" + Num(x1) + ", " + Num(y1) + ", " + Num(x2) + ", " + Num(y2) + ", " +
                  Num(x3) + ", " + Num(y3) + ")";
          graph::Triangle(x1, y1, x2, y2, x3, y3);
          ref::RefTriangle(c, x1, y1, x2, y2, x3, y3);
          break;
        }
      }
      ASSERT_TRUE(differential::SameFrame(c)) << "seed " << seed << ", call " << i << ": " << call;
    }
  }
};

using differential::kSeeds;

// With each store form forced in turn.
TEST_F(DifferentialShapesTest, AwkwardValuesMatchTheReference) {
  differential::WithEachStores([&] {
    for (std::uint64_t seed : kSeeds) {
      Run(seed, 3000, false);
      if (HasFatalFailure()) return;
    }
  });
}

// A screen bound smaller than the buffer: the shapes clip through the primitives, which
// use MaxX and MaxY, so nothing may be drawn past them.
TEST_F(DifferentialShapesTest, ClippingFollowsMaxXAndMaxY) {
  const std::int16_t bounds[][2] = {{100, 50}, {1, 1}, {2, 2}, {320, 3}, {0, 0}};
  for (const auto& b : bounds) {
    graph::MaxX = b[0];
    graph::MaxY = b[1];
    Run(200 + b[0], 1000, false);
    if (HasFatalFailure()) break;
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// NaN, infinities, radii of 32767 and beyond, radii that wrap in 16 bits, corners far
// beyond 16 bits: no crash, no undefined behaviour (run under the sanitizers), no store
// outside the frame, and the same bytes as the reference.
TEST_F(DifferentialShapesTest, ExtremeValuesMatchTheReferenceAndStayInTheFrame) {
  differential::GuardedFrame guarded;
  for (std::uint64_t seed : kSeeds) {
    Run(1000 + seed, 600, true);
    if (HasFatalFailure()) break;
  }
  EXPECT_TRUE(guarded.Intact());
}

// Every whole circle radius up to 250, around a centre on the screen and one near a
// corner, in both modes: each radius takes its own closed-form ranges and rows.
TEST_F(DifferentialShapesTest, EveryCircleRadiusUpTo250) {
  ref::RefCanvas c;
  c.color = testing_graph::kInk;
  const double centres[][2] = {{160, 100}, {10.5, 190.25}};
  differential::WithEachStores([&] {
    for (const auto& centre : centres)
      for (int rad = 0; rad <= 250; ++rad)
        for (bool fill : {false, true}) {
          c.fill = fill;
          c.buffer.fill(0);
          ref::RefCircle(c, centre[0], centre[1], rad);
          graph::ClearBuffer();
          graph::SetFill(fill);
          graph::Circle(centre[0], centre[1], rad);
          ASSERT_TRUE(differential::SameFrame(c))
              << (fill ? "filled" : "outline") << " Circle(" << centre[0] << ", " << centre[1]
              << ", " << rad << ")";
        }
  });
}

// Large circles and ellipses whose arcs cross the screen at every edge and corner, and
// circle radii at the limits of the 16-bit decision term: only a stretch of such a walk
// is visible, and the visible pixels must be exactly those of the whole walk.
TEST_F(DifferentialShapesTest, LargeShapesCrossingTheScreen) {
  ref::RefCanvas c;
  c.color = testing_graph::kInk;
  rv::NastyReals r(77);
  const double radii[] = {150,  199.5, 250,   333,   512,   1000, 1499.5,
                          2000, 5000,  16556, 16557, 20000, 32767};
  for (bool ellipse : {false, true})
    for (double rad : radii)
      for (int k = 0; k < 12; ++k) {
        // A centre that puts the arc through a random point near the screen.
        const double other = ellipse ? rad * (0.05 + 2 * r.Unit()) : rad;
        const double angle = r.Unit() * 6.283185307179586;
        const double px = r.Int(-2, 322) + (r.Chance(50) ? 0.5 : 0.0);
        const double py = r.Int(-2, 202) + r.Unit();
        const double xc = px - rad * std::cos(angle), yc = py - other * std::sin(angle);
        for (bool fill : {false, true}) {
          if (fill && std::max(rad, other) > 2000) continue;  // reference spans walk every column
          c.fill = fill;
          c.buffer.fill(0);
          graph::ClearBuffer();
          graph::SetFill(fill);
          std::string call = std::string(fill ? "filled " : "outline ");
          if (ellipse) {
            ref::RefEllipse(c, xc, yc, rad, other);
            graph::Ellipse(xc, yc, rad, other);
            call +=
                "Ellipse(" + Num(xc) + ", " + Num(yc) + ", " + Num(rad) + ", " + Num(other) + ")";
          } else {
            ref::RefCircle(c, xc, yc, rad);
            graph::Circle(xc, yc, rad);
            call += "Circle(" + Num(xc) + ", " + Num(yc) + ", " + Num(rad) + ")";
          }
          ASSERT_TRUE(differential::SameFrame(c)) << call;
        }
      }
}

// Filled ellipses of whole radii around whole centres on, beside and just beyond each
// edge of the screen, under the whole screen and a smaller bound: the rows on each side
// of the centre are cut where the screen ends, the centre row is drawn once, and a
// centre off the screen ends the walk early.
TEST_F(DifferentialShapesTest, FilledWholeEllipsesAtTheEdges) {
  ref::RefCanvas c;
  differential::SetBoth(c, testing_graph::kInk, true);
  const int radii[][2] = {{0, 0}, {4, 0},   {0, 4},   {1, 1},  {2, 6},
                          {9, 2}, {40, 25}, {30, -5}, {-7, 11}};
  const int bounds[][2] = {{320, 200}, {100, 50}};
  for (const auto& b : bounds) {
    graph::MaxX = std::int16_t(b[0]);
    graph::MaxY = std::int16_t(b[1]);
    c.MaxX = graph::MaxX;
    c.MaxY = graph::MaxY;
    auto near = [](int bound) {
      return std::vector<int>{-9, -1, 0, 1, 2, bound / 2, bound - 2, bound - 1, bound, bound + 9};
    };
    for (const int xc : near(b[0]))
      for (const int yc : near(b[1]))
        for (const auto& rad : radii) {
          c.buffer.fill(0);
          graph::ClearBuffer();
          ref::RefEllipse(c, xc, yc, rad[0], rad[1]);
          graph::Ellipse(xc, yc, rad[0], rad[1]);
          ASSERT_TRUE(differential::SameFrame(c))
              << "bounds " << b[0] << " x " << b[1] << ": filled Ellipse(" << xc << ", " << yc
              << ", " << rad[0] << ", " << rad[1] << ")";
        }
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// Filled shapes with extreme values are too big for the literal reference; through the
// library alone they must still end, stay inside the frame and be free of undefined
// behaviour (run under the sanitizers).
TEST_F(DifferentialShapesTest, FilledExtremesStayInTheFrame) {
  differential::GuardedFrame guarded;
  graph::SetFill(true);
  rv::NastyReals r(7);
  for (int i = 0; i < 3000; ++i) {
    graph::CurrentColor = std::uint8_t(r.Int(1, 255));
    switch (r.Int(0, 2)) {
      case 0: graph::Circle(r.Wild(320), r.Wild(200), WildRadius(r)); break;
      case 1: graph::Ellipse(r.Wild(320), r.Wild(200), WildRadius(r), WildRadius(r)); break;
      default:
        graph::Triangle(r.Wild(320), r.Wild(200), r.Wild(320), r.Wild(200), r.Wild(320),
                        r.Wild(200));
    }
  }
  EXPECT_TRUE(guarded.Intact());
}

}  // namespace
