// Triangle against its literal transcription, with every corner rounding into the frame
// or just beside it: the triangles of the demonstration and of most callers. Fill and
// outline are drawn together there, row by row, so these calls look for the rows where
// the two meet awkwardly: apex rows, the row of the middle corner, flat sides, corners
// whose y values round alike, slivers whose fill and outline part, lines at 45 degrees
// and the frame's first and last columns and rows. A failure names the seed and the call.
#include <cmath>
#include <cstring>
#include <string>

#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/random_values.h"
#include "tests/graphlib/reference_shapes.h"

namespace {

using differential::Num;

// A coordinate that rounds to 0..bound-1, or now and then to -1 or bound: whole
// numbers, halves, fractions, the frame's edges and the values that round onto them.
double InFrame(rv::NastyReals& r, int bound) {
  switch (r.Int(0, 7)) {
    case 0:
    case 1: return r.Int(0, bound - 1);
    case 2: return r.Int(0, bound - 1) + 0.5;
    case 3: return r.Int(0, bound - 1) + r.Unit();
    case 4: return r.Chance(50) ? r.Int(0, 2) : bound - 1 - r.Int(0, 2);
    case 5: {
      // Rounding onto the first or last column or row, or just past it.
      static constexpr double kLow[] = {-0.5, -0.25, 0.5, 0.49, -0.5000001, -1.0};
      static constexpr double kHigh[] = {-0.5, -0.25, 0.4999, 0.5, 0.25, 0.0};
      return r.Chance(50) ? kLow[r.Int(0, 5)] : bound - 1 + kHigh[r.Int(0, 5)];
    }
    default: return r.Int(0, bound - 1);
  }
}

class DifferentialTriangleTest : public testing_graph::GraphTest {
 protected:
  // `calls` random triangles in both modes, compared with the reference after each.
  void Run(std::uint64_t seed, int calls) {
    rv::NastyReals r(seed);
    ref::RefCanvas c;
    c.MaxX = graph::MaxX;
    c.MaxY = graph::MaxY;
    std::memset(graph::BackBuffer, 0, 64000);
    const int w = graph::MaxX, h = graph::MaxY;

    for (int i = 0; i < calls; ++i) {
      differential::SetBoth(c, std::uint8_t(r.Int(1, 255)), r.Chance(70));
      double x1 = InFrame(r, w), y1 = InFrame(r, h);
      double x2 = InFrame(r, w), y2 = InFrame(r, h);
      double x3 = InFrame(r, w), y3 = InFrame(r, h);
      switch (r.Int(0, 9)) {
        case 0:  // two corners share a y: the flat forms, apex above or below
          y2 = y1;
          break;
        case 1:  // y values that differ but round alike
          y2 = std::floor(y1) + (r.Chance(50) ? 0.25 : 0.4);
          y3 = r.Chance(50) ? y3 : std::floor(y1) + 0.1;
          break;
        case 2: {  // a sliver: the third corner near the line through the other two
          const double t = r.Unit();
          x3 = std::round(x1 + t * (x2 - x1)) + r.Int(-2, 2);
          y3 = std::round(y1 + t * (y2 - y1)) + r.Int(-1, 1);
          if (x3 < 0 || x3 >= w || y3 < 0 || y3 >= h) x3 = x1, y3 = y1;
          break;
        }
        case 3: {  // small: every row an apex row or next to one
          x2 = x1 + r.Int(-4, 4), y2 = y1 + r.Int(-4, 4);
          x3 = x1 + r.Int(-4, 4), y3 = y1 + r.Int(-4, 4);
          break;
        }
        case 4: {  // edges at exactly 45 degrees, and steep or shallow by one
          const int d = r.Int(1, 60), e = d + r.Int(-1, 1);
          x2 = x1 + (r.Chance(50) ? d : -d), y2 = y1 + e;
          break;
        }
        case 5:  // all three corners equal, or two of them
          x2 = x1, y2 = y1;
          if (r.Chance(50)) x3 = x1, y3 = y1;
          break;
        default: break;
      }
      const std::string call = std::string(c.fill ? "filled " : "outline ") + "Triangle(" +
                               Num(x1) + ", " + Num(y1) + ", " + Num(x2) + ", " + Num(y2) + ", " +
                               Num(x3) + ", " + Num(y3) + ")";
      graph::Triangle(x1, y1, x2, y2, x3, y3);
      ref::RefTriangle(c, x1, y1, x2, y2, x3, y3);
      ASSERT_TRUE(differential::SameFrame(c)) << "seed " << seed << ", call " << i << ": " << call;
    }
  }
};

// With each store form forced in turn.
TEST_F(DifferentialTriangleTest, CornersInTheFrameMatchTheReference) {
  differential::WithEachStores([&] {
    for (std::uint64_t seed : differential::kSeeds) {
      Run(seed, 4000);
      if (HasFatalFailure()) return;
    }
  });
}

// Screen bounds smaller than the frame: the corners then lie within those bounds, or
// beyond them and inside the frame.
TEST_F(DifferentialTriangleTest, SmallerScreenBoundsMatchTheReference) {
  const std::int16_t bounds[][2] = {{100, 50}, {2, 2}, {320, 3}, {7, 200}};
  for (const auto& b : bounds) {
    graph::MaxX = b[0];
    graph::MaxY = b[1];
    Run(300 + b[0], 2000);
    graph::MaxX = 320;
    graph::MaxY = 200;
    if (HasFatalFailure()) return;
  }
}

}  // namespace
