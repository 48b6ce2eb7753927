// Ellipse: the two-region walk and its four mirrors, degenerate and fractional radii, the
// rounded spans of the filled form, and radii far beyond the screen.
#include <cmath>
#include <limits>
#include <vector>

#include "tests/graph_fixture.h"

namespace {

using testing_graph::Column;
using testing_graph::GraphTest;
using testing_graph::Pixels;
using testing_graph::Row;
using testing_graph::RowOrder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Offsets = std::vector<std::pair<int, int>>;  // plotted (x, y) of the quadrant walk

Pixels Unique(Pixels p) {
  p = RowOrder(p);
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}
// Four mirrored points per step, or two spans per step, around an integer centre.
Pixels Outline(int cx, int cy, const Offsets& steps) {
  Pixels p;
  for (auto [x, y] : steps)
    for (int sx : {1, -1})
      for (int sy : {1, -1}) p.emplace_back(cx + sx * x, cy + sy * y);
  return Unique(p);
}
Pixels Filled(int cx, int cy, const Offsets& steps) {
  Pixels p;
  for (auto [x, y] : steps)
    for (int sy : {1, -1})
      for (int i = -x; i <= x; ++i) p.emplace_back(cx + i, cy + sy * y);
  return Unique(p);
}
Pixels Join(Pixels a, const Pixels& b) {
  a.insert(a.end(), b.begin(), b.end());
  return Unique(a);
}

class EllipseTest : public GraphTest {
 protected:
  Pixels Draw(bool filled, double xc, double yc, double rx, double ry) {
    graph::ClearBuffer();
    graph::SetFill(filled);
    graph::Ellipse(xc, yc, rx, ry);
    return Lit();
  }
};

TEST_F(EllipseTest, WalksOfWholeRadii) {
  struct Case {
    double rx, ry;
    Offsets steps;
  };
  const Offsets eightFour = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 3},
                             {5, 3}, {6, 3}, {7, 2}, {8, 1}, {8, 0}};
  const Case cases[] = {
      // Region 2 starts with p = 132 and plots only (8, 0).
      {8, 4, eightFour},
      {-8, 4, eightFour},  // only the square of rx is used
      // Region 2 starts with p = round(12.25) = 12.
      {3, 5, {{0, 5}, {1, 5}, {2, 4}, {2, 3}, {3, 2}, {3, 1}, {3, 0}}},
      // rx = 0, ry >= 2: region 2 starts at round(ry2 / 4) > 0 and x stays 0.
      {0, 4, {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}},
      // rx = 0, ry = 1: the start value rounds to 0, so the one region-2 step moves x.
      {0, 1, {{0, 1}, {1, 0}}},
      // ry = 0: only the start point, whatever rx; ry < 0 likewise, at yc -+ ry.
      {10, 0, {{0, 0}}},
      {5, -3, {{0, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw(false, 50, 60, c.rx, c.ry), Outline(50, 60, c.steps))
        << "outline (" << c.rx << ", " << c.ry << ")\n"
        << Art(38, 52, 25, 17);
    EXPECT_EQ(Draw(true, 50, 60, c.rx, c.ry), Filled(50, 60, c.steps))
        << "filled (" << c.rx << ", " << c.ry << ")\n"
        << Art(38, 52, 25, 17);
  }
}

// ry = 2.5 keeps its fraction: offsets (0,2.5), (1,2.5), (2,1.5), (2,0.5), (2,-0.5). The
// outline points are rounded by PutPixel, the spans by Ellipse; at a whole centre both
// land on rows 18, 20 and 22 only.
TEST_F(EllipseTest, FractionalRadiusKeepsItsFraction) {
  Draw(false, 20, 20, 2, 2.5);
  EXPECT_EQ(Art(17, 17, 7, 7),
            ".......\n"
            ".#####.\n"
            ".......\n"
            ".#...#.\n"
            ".......\n"
            ".#####.\n"
            ".......\n");
  Draw(true, 20, 20, 2, 2.5);
  EXPECT_EQ(Art(17, 17, 7, 7),
            ".......\n"
            ".#####.\n"
            ".......\n"
            ".#####.\n"
            ".......\n"
            ".#####.\n"
            ".......\n");
}

// The filled form rounds its row before HLine sees it: a row at y = 0.4 becomes row 0
// and fails the screen test, while the outline's PutPixel passes the real 0.4 and draws
// in row 0. Walk of (3, 2): (0,2), (1,2), (2,1), (3,0).
TEST_F(EllipseTest, FilledRowsAreRoundedFirst) {
  const Pixels outline = Draw(false, 20, 2.4, 3, 2);
  EXPECT_EQ(outline, RowOrder({{19, 0},
                               {20, 0},
                               {21, 0},
                               {18, 1},
                               {22, 1},
                               {17, 2},
                               {23, 2},
                               {18, 3},
                               {22, 3},
                               {19, 4},
                               {20, 4},
                               {21, 4}}))
      << Art(15, 0, 11, 6);
  const Pixels filled = Draw(true, 20, 2.4, 3, 2);
  EXPECT_EQ(filled,
            Join(Join(Row(18, 22, 1), Row(17, 23, 2)), Join(Row(18, 22, 3), Row(19, 21, 4))))
      << Art(15, 0, 11, 6);
}

// Radii beyond 32767 count as 32767 with their sign. Seen from the screen such an
// ellipse is flat: rx = 1e300, ry = 50 gives the rows yc -+ 50 across the screen, and
// ry = 1e300 with rx = 5 gives two columns.
TEST_F(EllipseTest, HugeRadiiAreLimited) {
  EXPECT_EQ(Draw(false, 160, 100, 1e300, 50), Join(Row(1, 319, 50), Row(1, 319, 150)));
  EXPECT_EQ(Draw(false, 160, 100, -kInf, 50), Join(Row(1, 319, 50), Row(1, 319, 150)));
  Pixels band;
  for (int y = 50; y <= 150; ++y)
    for (int x = 1; x <= 319; ++x) band.emplace_back(x, y);
  EXPECT_EQ(Draw(true, 160, 100, 1e300, 50), band);
  EXPECT_EQ(Draw(false, 160, 100, 5, 1e300), Join(Column(155, 1, 199), Column(165, 1, 199)));
  EXPECT_EQ(Draw(false, 160, 100, 0, kInf), Column(160, 1, 199));
  EXPECT_EQ(Draw(true, 160, 100, kInf, 0), Pixels({{160, 100}}));  // ry = 0: one dot
  EXPECT_EQ(Draw(false, 160, 100, 1e300, -1e300), Pixels{});       // ry < 0: two dots, off screen
}

// For radii of about 1300 and more the rounded region-2 start value leaves the 32-bit
// range; rounded as a real it still starts region 2 where the curve is, so the steep
// part seen on the screen stays on the true ellipse: every pixel within one of it and
// no row missing.
TEST_F(EllipseTest, RegionTwoBeyondThirtyTwoBits) {
  struct Case {
    double xc, yc, rx, ry;
  };
  const Case cases[] = {
      {2100, 100, 2000, 2000}, {30160, 100, 30000, 20000}, {-1800, 100, 2000, 3000}};
  for (const Case& c : cases) {
    const Pixels lit = Draw(false, c.xc, c.yc, c.rx, c.ry);
    std::vector<bool> row(200, false);
    for (auto [x, y] : lit) {
      const double u = (x - c.xc) / c.rx, v = (y - c.yc) / c.ry;
      // Distance from the curve, roughly, in pixels: (norm - 1) times the local radius.
      const double off = (std::sqrt(u * u + v * v) - 1) * c.rx;
      EXPECT_LE(std::fabs(off), 1.0)
          << "(" << x << ", " << y << ") for centre (" << c.xc << ", " << c.yc << ")";
      row[y] = true;
    }
    for (int y = 1; y < 200; ++y) EXPECT_TRUE(row[y]) << "row " << y << " for centre " << c.xc;
  }
}

TEST_F(EllipseTest, NaNArgumentDrawsNothing) {
  for (bool filled : {false, true}) {
    EXPECT_TRUE(Draw(filled, kNaN, 50, 5, 5).empty());
    EXPECT_TRUE(Draw(filled, 50, kNaN, 5, 5).empty());
    EXPECT_TRUE(Draw(filled, 50, 50, kNaN, 5).empty());
    EXPECT_TRUE(Draw(filled, 50, 50, 5, kNaN).empty());
  }
}

}  // namespace
