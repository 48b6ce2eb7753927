// Rectangle: the outline of four spans and the asymmetric filled form.
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/graph_fixture.h"

namespace {

using testing_graph::GraphTest;
using testing_graph::Pixels;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class RectangleTest : public GraphTest {
 protected:
  void Draw(bool filled, double x1, double y1, double x2, double y2) {
    graph::ClearBuffer();
    graph::SetFill(filled);
    graph::Rectangle(x1, y1, x2, y2);
  }
  // The rows that hold any pixel, top to bottom.
  static std::vector<int> Rows() {
    std::set<int> rows;
    for (const auto& p : Lit()) rows.insert(p.second);
    return {rows.begin(), rows.end()};
  }
};

TEST_F(RectangleTest, FilledRowsDependOnTheOrderOfTheYCorners) {
  struct Case {
    double y1, y2;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {10, 20, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {20, 10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {10, 12, {10, 11}},
      {12, 10, {10, 11, 12}},
      {10.6, 12.2, {11, 12}},
      {12.2, 10.6, {11, 12}},
      {10, 10, {}},
      {10.3, 10.3, {10}},
      {10.5, 10.5, {10}},  // 10.5 rounds to 10
      {11.5, 11.5, {}},    // 11.5 rounds to 12
      {10.7, 10.7, {}},
      {0.4, 3, {1, 2}},  // row 0 is walked but Line never draws it
      {197, 250, {197, 198, 199}},
  };
  for (const Case& c : cases) {
    Draw(true, 5, c.y1, 8, c.y2);
    EXPECT_EQ(Rows(), c.rows) << "y1 = " << c.y1 << ", y2 = " << c.y2;
  }
}

TEST_F(RectangleTest, SmallShapesAsTextArt) {
  struct Case {
    bool filled;
    double x1, y1, x2, y2;
    std::string art;  // the 9 x 7 block at (1, 1)
  };
  const Case cases[] = {
      {false, 2, 2, 6, 5,
       ".........\n"
       ".#####...\n"
       ".#...#...\n"
       ".#...#...\n"
       ".#####...\n"
       ".........\n"
       ".........\n"},
      {true, 2, 2, 6, 5,  // the row of y2 stays empty
       ".........\n"
       ".#####...\n"
       ".#####...\n"
       ".#####...\n"
       ".........\n"
       ".........\n"
       ".........\n"},
      {true, 6, 5, 2, 2,  // corners the other way round: the row of y1 is filled too
       ".........\n"
       ".#####...\n"
       ".#####...\n"
       ".#####...\n"
       ".#####...\n"
       ".........\n"
       ".........\n"},
      {false, 3.5, 2.5, 7.5, 4.5,  // ends round to even: columns 4..8, rows 2..4
       ".........\n"
       "...#####.\n"
       "...#...#.\n"
       "...#####.\n"
       ".........\n"
       ".........\n"
       ".........\n"},
      {false, 4, 3, 8, 3,  // equal y: the outline is one row ...
       ".........\n"
       ".........\n"
       "...#####.\n"
       ".........\n"
       ".........\n"
       ".........\n"
       ".........\n"},
      {true, 4, 3, 8, 3,  // ... the filled form nothing
       ".........\n"
       ".........\n"
       ".........\n"
       ".........\n"
       ".........\n"
       ".........\n"
       ".........\n"},
  };
  for (const Case& c : cases) {
    Draw(c.filled, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Art(1, 1, 9, 7), c.art) << (c.filled ? "filled" : "outline") << " (" << c.x1 << ", "
                                      << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST_F(RectangleTest, OutlineCoversBothEndsOfEveryEdge) {
  Draw(false, 10, 10, 50, 20);
  Pixels expected;
  for (int y = 10; y <= 20; ++y)
    for (int x = 10; x <= 50; ++x)
      if (y == 10 || y == 20 || x == 10 || x == 50) expected.emplace_back(x, y);
  EXPECT_EQ(Lit(), expected);
}

TEST_F(RectangleTest, SwappedXCornersDrawTheSame) {
  for (bool filled : {false, true}) {
    Draw(filled, 50, 10, 10, 20.5);
    const Pixels swapped = Lit();
    Draw(filled, 10, 10, 50, 20.5);
    EXPECT_EQ(swapped, Lit()) << (filled ? "filled" : "outline");
  }
}

TEST_F(RectangleTest, FilledBackgroundPanelLeavesTheLastRow) {
  Draw(true, 2, 2, 319, 199);
  Pixels expected;
  for (int y = 2; y <= 198; ++y)
    for (int x = 2; x <= 319; ++x) expected.emplace_back(x, y);
  EXPECT_EQ(Lit(), expected);
}

// Corners far off the screen, infinite or NaN: the visible part is drawn, the 16-bit row
// counter ends at 32767 instead of wrapping, and NaN draws nothing.
TEST_F(RectangleTest, OutOfRangeCorners) {
  struct Case {
    bool filled;
    double x1, y1, x2, y2;
    int rowFirst, rowLast, colFirst, colLast;  // the expected block; rowFirst 0 = none
  };
  const Case cases[] = {
      {true, -32768, -32768, 32767, 32767, 1, 199, 1, 319},
      {true, -1e300, -1e300, 1e300, 1e300, 1, 199, 1, 319},
      {true, -kInf, -kInf, kInf, kInf, 1, 199, 1, 319},
      {true, 1e300, 1e300, -1e300, -1e300, 1, 199, 1, 319},
      {true, 10, 150, 20, kInf, 150, 199, 10, 20},
      {true, 10, kInf, 20, 150, 150, 199, 10, 20},
      {true, 10, 1e19, 20, 1e19, 0, 0, 0, 0},  // one row, 32767, off the screen
      {true, 10, -kInf, 20, -kInf, 0, 0, 0, 0},
      {true, kNaN, 10, 20, 20, 0, 0, 0, 0},
      {true, 10, kNaN, 20, 20, 0, 0, 0, 0},
      {true, 10, 10, 20, kNaN, 0, 0, 0, 0},
      {false, -kInf, -kInf, kInf, kInf, 0, 0, 0, 0},  // all four edges off the screen
      // An outline keeps the edges whose own arguments hold no NaN.
      {false, 10, kNaN, 20, 30, 30, 30, 10, 20},
      {false, kNaN, 10, 20, 30, 10, 30, 20, 20},
  };
  for (const Case& c : cases) {
    Draw(c.filled, c.x1, c.y1, c.x2, c.y2);
    Pixels expected;
    if (c.rowFirst != 0)
      for (int y = c.rowFirst; y <= c.rowLast; ++y)
        for (int x = c.colFirst; x <= c.colLast; ++x) expected.emplace_back(x, y);
    EXPECT_EQ(Lit(), expected) << (c.filled ? "filled" : "outline") << " (" << c.x1 << ", " << c.y1
                               << ")-(" << c.x2 << ", " << c.y2 << ")";
  }
  // An outline with huge x keeps its two horizontal edges across the screen.
  Draw(false, -1e300, 10, 1e300, 20);
  EXPECT_EQ(Rows(), (std::vector<int>{10, 20}));
  EXPECT_EQ(Lit().size(), 2u * 319u);
}

}  // namespace
