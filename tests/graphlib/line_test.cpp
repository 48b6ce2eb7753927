// Line: rounding once, the four Bresenham cases with their tie-break, integer clipping.
#include <algorithm>
#include <limits>
#include <vector>

#include "tests/graph_fixture.h"
#include "tests/graphlib/reference.h"

namespace {

using testing_graph::GraphTest;
using testing_graph::Pixels;
using testing_graph::Row;
using testing_graph::RowOrder;

struct LineCase {
  double x1, y1, x2, y2;
  Pixels expected;  // in any order
};

class LineTest : public GraphTest {
 protected:
  void Check(const LineCase& c) {
    // Either endpoint may come first: the pixels are the same.
    for (bool reversed : {false, true}) {
      graph::ClearBuffer();
      if (reversed)
        graph::Line(c.x2, c.y2, c.x1, c.y1);
      else
        graph::Line(c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(Lit(), RowOrder(c.expected))
          << "Line(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")"
          << (reversed ? " reversed" : "") << "\n"
          << Art(0, 0, 12, 12);
    }
  }

  // Line against the reference's walk of the whole line, byte for byte, with the current
  // MaxX and MaxY.
  static ::testing::AssertionResult MatchesFullWalk(double x1, double y1, double x2, double y2) {
    ref::RefCanvas expected;
    expected.MaxX = graph::MaxX;
    expected.MaxY = graph::MaxY;
    expected.color = testing_graph::kInk;
    ref::RefLine(expected, x1, y1, x2, y2);
    graph::ClearBuffer();
    graph::Line(x1, y1, x2, y2);
    for (int i = 0; i < 64000; ++i)
      if (graph::BackBuffer[i] != expected.buffer[i])
        return ::testing::AssertionFailure()
               << "Line(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ") first differs at ("
               << i % 320 << ", " << i / 320 << ")";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(LineTest, SteppedPixelsOfTheFourCases) {
  // clang-format off
  const LineCase cases[] = {
      // d starts at 0: the tie takes the diagonal step.
      {1, 1, 3, 2, {{1, 1}, {2, 2}, {3, 2}}},
      {1, 1, 5, 3, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},                  // shallow, down
      {1, 3, 5, 1, {{1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}}},                  // shallow, up
      {1, 1, 7, 3, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
      {1, 1, 2, 3, {{1, 1}, {2, 2}, {2, 3}}},                                  // steep, down
      {1, 3, 2, 1, {{1, 3}, {2, 2}, {2, 1}}},                                  // steep, up
      {1, 10, 4, 1,
       {{1, 10}, {1, 9}, {2, 8}, {2, 7}, {2, 6}, {3, 5}, {3, 4}, {3, 3}, {4, 2}, {4, 1}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},                          // 45 degrees
      {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
      {10, 10, 10, 10, {{10, 10}}},
      {3, 2, 3, 6, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
  };
  // clang-format on
  for (const LineCase& c : cases) Check(c);
}

TEST_F(LineTest, RoundsFirstThenClipsOnIntegers) {
  const LineCase cases[] = {
      {-5, 5, 5, 5, Row(1, 5, 5)},
      {0, 5, 0, 10, {}},      // column 0 never drawn
      {0.4, 5, 0.4, 10, {}},  // 0.4 rounds to 0 before the test (unlike VLine)
      {0.5, 1, 2.5, 1, {{1, 1}, {2, 1}}},
      {1.5, 1.5, 3.5, 2.5, {{2, 2}, {3, 2}, {4, 2}}},  // (2, 2) to (4, 2)
      {5, 0, 5, 2, {{5, 1}, {5, 2}}},
      {-1, 2, 2, -1, {}},  // crosses only column 0 and row 0
      {318, 198, 322, 202, {{318, 198}, {319, 199}}},
  };
  for (const LineCase& c : cases) Check(c);
}

// Long lines crossing the screen at every edge, including ones that only clip a corner:
// the visible stretch must be exactly the on-screen part of the full stepped walk.
TEST_F(LineTest, OffScreenStretchesMatchTheFullWalk) {
  // clang-format off
  const double cases[][4] = {
      {-100, -100, 400, 300}, {400, 300, -100, -100}, {-100, 300, 400, -100},
      {-3000, 17, 3200, 180}, {160, -5000, 170, 5000}, {-5000, 150, 5000, 160},
      {-2, 60, 60, -2},       {300, -30, 340, 30},     {-40, 199, 40, 201},
      {-32768, -32768, 32767, 32767}, {-32768, 32767, 32767, -32768},
      {-32768, 100, 32767, 101},      {0, -32768, 1, 32767},
      {1e300, 5, -1e300, 150},        {319, -32768, 318, 32767},
  };
  // clang-format on
  for (const auto& c : cases) {
    ref::RefCanvas expected;
    expected.color = testing_graph::kInk;
    ref::RefLine(expected, c[0], c[1], c[2], c[3]);
    graph::ClearBuffer();
    graph::Line(c[0], c[1], c[2], c[3]);
    int first = -1;
    for (int i = 0; i < 64000 && first < 0; ++i)
      if (graph::BackBuffer[i] != expected.buffer[i]) first = i;
    EXPECT_EQ(first, -1) << "Line(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]
                         << ") first differs at (" << first % 320 << ", " << first / 320 << ")";
  }
}

// The longest lines (extents 65535 and 65534) at slopes swept in fine steps, shallow and
// steep, each crossing the screen: the visible stretch starts far into the walk, at every
// phase of the minor coordinate, and must still hold exactly the full walk's pixels. The
// divisors of 65534 as rises put ties (d = 0) inside the visible stretch.
TEST_F(LineTest, LongestLinesAtManySlopesMatchTheFullWalk) {
  std::vector<int> rises = {7, 14, 31, 62, 151, 217, 302, 434, 1057, 2114, 4681, 9362, 32767};
  for (int rise = 0; rise <= 65534; rise += rise < 40 || rise > 65494 ? 1 : 331)
    rises.push_back(rise);
  for (const int far : {32767, 32766}) {
    for (const int rise : rises) {
      const double lo = std::max(-32768, 100 - rise / 2), hi = lo + rise;
      for (const bool steep : {false, true}) {
        const double x1 = steep ? lo + 60 : -32768, y1 = steep ? -32768 : lo;
        const double x2 = steep ? hi + 60 : far, y2 = steep ? far : hi;
        ASSERT_TRUE(MatchesFullWalk(x1, y1, x2, y2));
      }
    }
  }
}

// Ends on the first and last columns and rows the screen test admits are walked whole,
// with no clipping; an end one further out (column or row 0, or the bound itself) takes
// the clipped walk. Either must draw the full walk's pixels, for the buffer's own bounds
// and for smaller, zero and negative MaxX and MaxY.
TEST_F(LineTest, EndsOnAndJustOffTheScreenEdgesMatchTheFullWalk) {
  const int bounds[][2] = {{320, 200}, {50, 40}, {2, 2}, {1, 1}, {0, 0}, {-5, 150}, {200, -3}};
  for (const auto& bound : bounds) {
    graph::MaxX = std::int16_t(bound[0]);
    graph::MaxY = std::int16_t(bound[1]);
    const int bx = std::clamp(bound[0], 0, 320), by = std::clamp(bound[1], 0, 200);
    const int xs[] = {0, 1, bx / 2, bx - 1, bx, bx + 1};
    const int ys[] = {0, 1, by / 3, by - 1, by, by + 1};
    for (const int x1 : xs)
      for (const int y1 : ys)
        for (const int x2 : xs)
          for (const int y2 : ys)
            ASSERT_TRUE(MatchesFullWalk(x1, y1, x2, y2))
                << "MaxX " << bound[0] << ", MaxY " << bound[1];
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// Lines with a run length of four (stored as spans) and just below (stepped pixel by
// pixel), rising and falling, from either end: both walks must draw the full walk.
TEST_F(LineTest, RunsAndSingleStepsMeetAtTheirThreshold) {
  for (int b = 1; b <= 45; ++b)
    for (const int a : {4 * b - 1, 4 * b, 4 * b + 1})
      for (const int sign : {1, -1}) {
        const double x1 = 2, y1 = 100, x2 = 2 + a, y2 = 100 + sign * b;
        ASSERT_TRUE(MatchesFullWalk(x1, y1, x2, y2));
        ASSERT_TRUE(MatchesFullWalk(x2, y2, x1, y1));
      }
}

TEST_F(LineTest, NaNEndDrawsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  graph::Line(nan, 5, 10, 5);
  graph::Line(5, nan, 5, 10);
  graph::Line(1, 1, nan, 9);
  graph::Line(1, 1, 9, nan);
  EXPECT_TRUE(Lit().empty());
}

}  // namespace
