// Whole-number arguments, the library against the literal reference. The demonstration
// draws with whole numbers only, and the library takes paths of its own there (integer
// walks and integer spans for whole radii and centres, run-by-run shallow lines), so
// these are run on their own, many at a time: centres on and off the screen, radii
// around the limits of those paths, both fill modes, a smaller screen bound too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/random_values.h"
#include "tests/graphlib/reference.h"
#include "tests/graphlib/reference_shapes.h"

namespace {

using testing_graph::GraphTest;

struct Range {
  int lo, hi;
};

struct Case {
  const char* what;
  Range x, y;    // centres and corners
  Range radius;  // circle radius, or both ellipse radii
  int calls;     // per seed
};

// Radii reach past 2048 (where ellipses leave the integer walk) and far off the screen.
constexpr Case kCases[] = {
    {"demo-like", {0, 319}, {0, 199}, {0, 199}, 1500},
    {"around the screen edge", {-40, 360}, {-40, 240}, {0, 60}, 1500},
    {"far off, large radii", {-3000, 3300}, {-3000, 3200}, {1000, 3000}, 200},
    {"negative and tiny radii", {-5, 325}, {-5, 205}, {-8, 3}, 1000},
};

class DifferentialWholeTest : public GraphTest {
 protected:
  void Run(const Case& k, std::uint64_t seed) {
    const int calls = k.calls;
    rv::NastyReals r(seed);
    ref::RefCanvas c;
    c.MaxX = graph::MaxX;
    c.MaxY = graph::MaxY;
    std::memset(graph::BackBuffer, 0, 64000);
    auto X = [&] { return double(r.Int(k.x.lo, k.x.hi)); };
    auto Y = [&] { return double(r.Int(k.y.lo, k.y.hi)); };
    auto R = [&] { return double(r.Int(k.radius.lo, k.radius.hi)); };
    for (int i = 0; i < calls; ++i) {
      const std::uint8_t color = std::uint8_t(r.Int(1, 255));
      const bool fill = r.Chance(50);
      differential::SetBoth(c, color, fill);
      char call[160];
      switch (r.Int(0, 4)) {
        case 0: {
          const double xc = X(), yc = Y(), rad = R();
          std::snprintf(call, sizeof call, "Circle(%g, %g, %g)", xc, yc, rad);
          graph::Circle(xc, yc, rad);
          ref::RefCircle(c, xc, yc, rad);
          break;
        }
        case 1: {
          const double xc = X(), yc = Y(), rx = R(), ry = r.Chance(20) ? rx : R();
          std::snprintf(call, sizeof call, "Ellipse(%g, %g, %g, %g)", xc, yc, rx, ry);
          graph::Ellipse(xc, yc, rx, ry);
          ref::RefEllipse(c, xc, yc, rx, ry);
          break;
        }
        case 2: {
          const double x1 = X(), y1 = Y(), x2 = X(), y2 = r.Chance(20) ? y1 : Y();
          const double x3 = X(), y3 = r.Chance(20) ? y2 : Y();
          std::snprintf(call, sizeof call, "Triangle(%g, %g, %g, %g, %g, %g)", x1, y1, x2, y2, x3,
                        y3);
          graph::Triangle(x1, y1, x2, y2, x3, y3);
          ref::RefTriangle(c, x1, y1, x2, y2, x3, y3);
          break;
        }
        case 3: {
          const double x1 = X(), y1 = Y(), x2 = X(), y2 = Y();
          std::snprintf(call, sizeof call, "Rectangle(%g, %g, %g, %g)", x1, y1, x2, y2);
          graph::Rectangle(x1, y1, x2, y2);
          ref::RefRectangle(c, x1, y1, x2, y2);
          break;
        }
        default: {
          // Lines long and shallow as well as short: runs of every length on a row.
          const bool longLine = r.Chance(30);
          const double x1 = longLine ? -double(r.Int(0, 30000)) : X();
          const double x2 = longLine ? double(r.Int(0, 30000)) : X();
          const double y1 = Y(), y2 = Y();
          std::snprintf(call, sizeof call, "Line(%g, %g, %g, %g)", x1, y1, x2, y2);
          graph::Line(x1, y1, x2, y2);
          ref::RefLine(c, x1, y1, x2, y2);
          break;
        }
      }
      ASSERT_TRUE(differential::SameFrame(c)) << k.what << ", seed " << seed << ", call " << i
                                              << ": " << (fill ? "filled " : "outline ") << call;
    }
  }
};

TEST_F(DifferentialWholeTest, WholeNumberShapesMatchTheReference) {
  differential::WithEachStores([&] {
    for (const Case& k : kCases)
      for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        Run(k, seed);
        if (HasFatalFailure()) return;
      }
  });
}

// A screen bound below the buffer's size: the integer paths clip by MaxX and MaxY too,
// down to bounds of 0, where nothing at all may be stored, in the frame or beside it.
TEST_F(DifferentialWholeTest, SmallerScreenBoundsClipTheIntegerPaths) {
  const std::int16_t bounds[][2] = {{100, 50}, {1, 1},   {2, 2},  {320, 3},
                                    {0, 0},    {320, 0}, {0, 200}};
  differential::GuardedFrame guarded;
  for (const auto& b : bounds) {
    graph::MaxX = b[0];
    graph::MaxY = b[1];
    Run(kCases[1], 50 + b[0]);
    if (HasFatalFailure()) break;
    Run(kCases[3], 60 + b[1]);  // the radii of 0 and below
    if (HasFatalFailure()) break;
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
  EXPECT_TRUE(guarded.Intact());
}

// Filled whole-number ellipses far larger than the screen, whose rows are found without
// the walk where the spans reach the screen's full width: the arcs cross the screen from
// above, from below and through it; rx close to the half-width a span needs to cover the
// screen from that centre, so that either side of that limit is taken; flat ones whose
// full width comes late in the walk; the largest radii of the integer walk and just past
// them; fractional centres beside them, which keep to the walk. Each with either kind of
// store.
TEST_F(DifferentialWholeTest, FilledEllipsesFarLargerThanTheScreen) {
  enum Where { kTopArc, kBottomArc, kCentreOn, kWidthLimit, kFlat, kLargest };
  struct Far {
    const char* what;
    Where where;
    int calls;  // per seed; the reference walks every pixel of every span
  };
  constexpr Far kFar[] = {
      {"top arc across the screen", kTopArc, 40},
      {"bottom arc across the screen", kBottomArc, 40},
      {"centre on the screen", kCentreOn, 25},
      {"rx next to the width that covers the screen", kWidthLimit, 40},
      {"flat", kFlat, 60},
      {"radii 2047..2049", kLargest, 4},
  };
  const std::int16_t bounds[][2] = {{320, 200}, {100, 50}, {2, 2}, {320, 3}};
  differential::WithEachStores([&] {
    for (const auto& b : bounds)
      for (const Far& k : kFar)
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
          graph::MaxX = b[0];
          graph::MaxY = b[1];
          rv::NastyReals r(seed * 31 + std::uint64_t(k.where));
          ref::RefCanvas c;
          c.MaxX = graph::MaxX;
          c.MaxY = graph::MaxY;
          std::memset(graph::BackBuffer, 0, 64000);
          const int calls = b[0] == 320 && b[1] == 200 ? k.calls : (k.calls + 1) / 2;
          for (int i = 0; i < calls; ++i) {
            int rx = r.Int(160, 900), ry = r.Chance(30) ? rx : r.Int(1, 900);
            int cx = r.Int(-60, b[0] + 60), cy = 0;
            switch (k.where) {
              case kTopArc: cy = ry + r.Int(-3, b[1] + 3); break;
              case kBottomArc: cy = -ry + r.Int(-3, b[1] + 3); break;
              case kCentreOn: cy = r.Int(-3, b[1] + 3); break;
              case kWidthLimit: {
                cx = r.Int(-5, b[0] + 5);
                const int full = std::max(cx - 1, b[0] - 1 - cx);
                rx = std::max(1, full + r.Int(-2, 2)) * (r.Chance(20) ? -1 : 1);
                cy = (r.Chance(50) ? ry : -ry) + r.Int(-3, b[1] + 3);
                break;
              }
              case kFlat:
                ry = r.Int(1, 40);
                cy = r.Int(-ry - 3, b[1] + ry + 3);
                break;
              case kLargest:
                rx = r.Int(2047, 2049), ry = r.Int(2047, 2049);
                cy = (r.Chance(50) ? ry : -ry) + r.Int(-3, b[1] + 3);
                break;
            }
            const double xc = cx + (r.Chance(15) ? 0.5 : 0.0),
                         yc = cy + (r.Chance(15) ? 0.25 : 0.0);
            differential::SetBoth(c, std::uint8_t(r.Int(1, 255)), true);
            graph::Ellipse(xc, yc, rx, ry);
            ref::RefEllipse(c, xc, yc, rx, ry);
            ASSERT_TRUE(differential::SameFrame(c))
                << k.what << ", bounds " << b[0] << " x " << b[1] << ", seed " << seed << ", call "
                << i << ": filled Ellipse(" << xc << ", " << yc << ", " << rx << ", " << ry << ")";
          }
        }
  });
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// Filled circles from the radius where the rows' widths come in closed form, crossing the
// screen at each edge, or covering it: many of their rows span the whole screen and are
// stored without a width of their own, by either kind of store.
TEST_F(DifferentialWholeTest, LargeFilledCirclesAcrossTheScreen) {
  rv::NastyReals r(2024);
  ref::RefCanvas c;
  graph::SetFill(true);
  differential::WithEachStores([&] {
    for (const std::int16_t maxX : {std::int16_t(320), std::int16_t(100)})
      for (const int rad : {512, 513, 1000, 1999}) {
        graph::MaxX = c.MaxX = maxX;
        c.buffer.fill(7);
        std::memset(graph::BackBuffer, 7, 64000);
        for (int i = 0; i < 30; ++i) {
          int cx = r.Int(-100, 420), cy = r.Int(-100, 300);
          switch (i % 5) {
            case 0: cy = rad + r.Int(-3, 203); break;                // the top arc on the screen
            case 1: cy = -rad + r.Int(-3, 203); break;               // the bottom arc
            case 2: cx = rad + r.Int(-3, 323); break;                // the left arc
            case 3: cx = -rad + r.Int(-3, 323); break;               // the right arc
            default: cx = r.Int(0, 320), cy = r.Int(0, 200); break;  // all of the screen
          }
          differential::SetBoth(c, std::uint8_t(r.Int(1, 255)), true);
          graph::Circle(cx, cy, rad);
          ref::RefCircle(c, cx, cy, rad);
          ASSERT_TRUE(differential::SameFrame(c))
              << "MaxX " << maxX << ", filled Circle(" << cx << ", " << cy << ", " << rad << ")";
        }
      }
  });
  graph::MaxX = 320;
}

}  // namespace
