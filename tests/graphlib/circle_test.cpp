// Circle: the octant walk and its eight mirrors, radius rounding and wrapping, the
// unrounded centre, and radii far beyond the screen.
#include <limits>
#include <string>
#include <vector>

#include "tests/graph_fixture.h"

namespace {

using testing_graph::GraphTest;
using testing_graph::Pixel;
using testing_graph::Pixels;
using testing_graph::RowOrder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Offsets = std::vector<std::pair<int, int>>;  // plotted (x, y) of the octant walk

// What the plotted offsets must cover around an integer centre: eight mirrored points
// each, or the four spans of each step.
Pixels Outline(int cx, int cy, const Offsets& steps) {
  Pixels p;
  for (auto [x, y] : steps)
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        p.emplace_back(cx + sx * x, cy + sy * y);
        p.emplace_back(cx + sx * y, cy + sy * x);
      }
  return p;
}
Pixels Disc(int cx, int cy, const Offsets& steps) {
  Pixels p;
  for (auto [x, y] : steps)
    for (int sy : {1, -1}) {
      for (int i = -x; i <= x; ++i) p.emplace_back(cx + i, cy + sy * y);
      for (int i = -y; i <= y; ++i) p.emplace_back(cx + i, cy + sy * x);
    }
  return p;
}
Pixels Unique(Pixels p) {
  p = RowOrder(p);
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

class CircleTest : public GraphTest {
 protected:
  Pixels Draw(bool filled, double xc, double yc, double r) {
    graph::ClearBuffer();
    graph::SetFill(filled);
    graph::Circle(xc, yc, r);
    return Lit();
  }
};

TEST_F(CircleTest, OctantWalksForRadiusTenAndFive) {
  struct Case {
    double r;
    Offsets steps;
  };
  const Case cases[] = {
      {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
      // The last step ends with x past y.
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw(false, 50, 60, c.r), Unique(Outline(50, 60, c.steps)))
        << "outline r = " << c.r << "\n"
        << Art(38, 48, 25, 25);
    EXPECT_EQ(Draw(true, 50, 60, c.r), Unique(Disc(50, 60, c.steps)))
        << "filled r = " << c.r << "\n"
        << Art(38, 48, 25, 25);
  }
}

TEST_F(CircleTest, RadiusThreeOutline) {
  Draw(false, 10, 10, 3);
  EXPECT_EQ(Art(6, 6, 9, 9),
            ".........\n"
            "...###...\n"
            "..#...#..\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            "..#...#..\n"
            "...###...\n"
            ".........\n");
}

// r = 0 plots one step at the centre; a negative R stops after the first step (0 >= R),
// leaving the four axis points, and in filled mode two dots and one span.
TEST_F(CircleTest, ZeroAndNegativeRadii) {
  struct Case {
    double r;
    bool filled;
    Pixels expected;
  };
  const Case cases[] = {
      {0, false, {{20, 20}}},
      {0, true, {{20, 20}}},
      {-0.5, false, {{20, 20}}},
      {0.5, true, {{20, 20}}},
      {-3, false, {{20, 17}, {17, 20}, {23, 20}, {20, 23}}},
      {-3,
       true,
       {{20, 17}, {17, 20}, {18, 20}, {19, 20}, {20, 20}, {21, 20}, {22, 20}, {23, 20}, {20, 23}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Draw(c.filled, 20, 20, c.r), RowOrder(c.expected))
        << (c.filled ? "filled" : "outline") << " r = " << c.r << "\n"
        << Art(15, 15, 11, 11);
}

// The radius is rounded halves-to-even and only its low 16 bits count, so some radii
// must draw exactly as another one does.
TEST_F(CircleTest, RadiusRoundsToEvenAndKeepsItsLow16Bits) {
  const double same[][2] = {
      {2.5, 2},          {3.5, 4},    {-2.5, -2}, {7.49, 7}, {65536 + 5, 5},  // wraps to 5
      {65536 - 3, -3},                 // wraps to -3: the negative-radius figure
      {-65536 + 6.5, 6},               // -65529.5 rounds to -65530, wraps to 6
      {1e300, 0},        {-1e300, 0},  // whole multiples of 2^16 from 2^68 on
      {kInf, 0},         {-kInf, 0},
  };
  for (bool filled : {false, true})
    for (const auto& s : same)
      EXPECT_EQ(Draw(filled, 40, 40, s[0]), Draw(filled, 40, 40, s[1]))
          << (filled ? "filled" : "outline") << " r = " << s[0] << " against r = " << s[1];
}

// The centre is not rounded: each point is the real centre plus an offset, rounded
// halves-to-even by PutPixel, so with xc = 100.5 the offsets +1 and +2 meet in column
// 102 while -1 and -2 land in 100 and 98.
TEST_F(CircleTest, HalfCentreRoundsPointByPoint) {
  Draw(false, 100.5, 50, 2);
  EXPECT_EQ(Art(97, 47, 7, 7),
            ".......\n"
            "...#.#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            "...#.#.\n"
            ".......\n");
  Draw(true, 100.5, 50, 2);
  EXPECT_EQ(Art(97, 47, 7, 7),
            ".......\n"
            "...###.\n"
            ".#####.\n"
            ".#####.\n"
            ".#####.\n"
            "...###.\n"
            ".......\n");
}

// Radius 32767 around the screen: the outline lies far outside, the disc covers every
// drawable pixel; both return at once (no 16-bit loop wraps).
TEST_F(CircleTest, LargestRadius) {
  EXPECT_TRUE(Draw(false, 160, 100, 32767).empty());
  const Pixels all = Draw(true, 160, 100, 32767);
  EXPECT_EQ(all.size(), 319u * 199u);
  EXPECT_EQ(all.front(), Pixel(1, 1));
}

TEST_F(CircleTest, NaNArgumentDrawsNothing) {
  for (bool filled : {false, true}) {
    EXPECT_TRUE(Draw(filled, kNaN, 50, 5).empty());
    EXPECT_TRUE(Draw(filled, 50, kNaN, 5).empty());
    EXPECT_TRUE(Draw(filled, 50, 50, kNaN).empty());
  }
}

}  // namespace
