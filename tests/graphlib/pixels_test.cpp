// Rounding, the screen test and the three lowest drawing operations.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/reference.h"

namespace {

using testing_graph::Column;
using testing_graph::GraphTest;
using testing_graph::Pixels;
using testing_graph::Row;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Round16, NearestWithHalvesToEvenAndSaturation) {
  struct Case {
    double v;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7.49, 7},
      {199.5, 200}, {319.5, 320}, {0.49999999999999994, 0}, {-0.0, 0},
      {32766.5, 32766}, {32767.0, 32767}, {-32768.0, -32768},
      // Beyond the 16-bit range the value saturates.
      {32767.5, 32767}, {32768.0, 32767}, {-32768.5, -32768}, {-32769.0, -32768},
      {4294967296.5, 32767}, {-2147483649.0, -32768}, {1e300, 32767}, {-1e300, -32768},
      {kInf, 32767}, {-kInf, -32768}, {kNaN, 0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(graph::detail::Round16(c.v), c.expected) << "v = " << c.v;
}

TEST(Round16, EveryQuarterInRangeAgreesWithTheObviousRule) {
  for (int k = -2000; k <= 2000; ++k) {
    const int even = (k % 2 == 0) ? k : k + 1;
    ASSERT_EQ(graph::detail::Round16(k), k);
    ASSERT_EQ(graph::detail::Round16(k + 0.25), k);
    ASSERT_EQ(graph::detail::Round16(k + 0.5), even) << k;
    ASSERT_EQ(graph::detail::Round16(k + 0.75), k + 1);
    ASSERT_EQ(graph::detail::Round16(std::nextafter(k + 0.5, -kInf)), k);
    ASSERT_EQ(graph::detail::Round16(std::nextafter(k + 0.5, kInf)), k + 1);
  }
}

struct PointCase {
  double x, y;
  Pixels expected;
};

class PutPixelTest : public GraphTest {};

TEST_F(PutPixelTest, ScreenTestOnTheRealsThenRounding) {
  const PointCase cases[] = {
      {0, 100, {}},           {1, 100, {{1, 100}}}, {319, 199, {{319, 199}}},
      {0.3, 100, {{0, 100}}},  // passes 0 < x, rounds to column 0
      {0.5, 100, {{0, 100}}}, {10, 0.4, {{10, 0}}}, {319.4, 10, {{319, 10}}},
      {319.5, 10, {}},  // passes x < 320, rounds to 320
      {10, 199.5, {}},        {320, 10, {}},        {10, 200, {}},
      {-1, 10, {}},           {10, -1, {}},         {-0.0, 10, {}},
      {-0.3, 10, {}},         {2.5, 3.5, {{2, 4}}},
  };
  for (const PointCase& c : cases) {
    graph::ClearBuffer();
    graph::PutPixel(c.x, c.y);
    EXPECT_EQ(Lit(), c.expected) << "PutPixel(" << c.x << ", " << c.y << ")";
  }
  graph::ClearBuffer();
  graph::PutPixel(319, 199);
  EXPECT_EQ(graph::BackBuffer[63999], testing_graph::kInk);  // the last byte of the frame
}

// PutPixel tests columns and rows 1.. of the buffer on the rounded values alone and
// leaves the rest (column or row 0, off the buffer, NaN) to the whole rule: values on
// both sides of that line and of the bounds, under bounds from negative to the
// buffer's, each call checked against the literal rule.
TEST_F(PutPixelTest, CommonCaseAndTheRestAgreeWithTheRule) {
  const double xs[] = {-kInf, -2147483649.0, -1.0,  -0.5,  -0.0,
                       0.0,   0x1p-1074,     0.3,   0.5,   std::nextafter(0.5, 1.0),
                       1.0,   1.5,           2.5,   98.5,  99.5,
                       100.0, 318.5,         319.0, 319.4, 319.5,
                       320.0, 2147483648.0,  1e300, kInf,  kNaN};
  const double ys[] = {-kInf, -1.0,  -0.5,         -0.0, 0x1p-1074, 0.5,   std::nextafter(0.5, 1.0),
                       1.0,   1.5,   48.5,         49.5, 50.0,      198.5, 199.0,
                       199.5, 200.0, 2147483648.0, kInf, kNaN};
  const std::int16_t bounds[][2] = {{-5, 200}, {320, -5}, {0, 0},   {1, 1},    {2, 2},
                                    {100, 50}, {320, 1},  {1, 200}, {320, 200}};
  for (const auto& b : bounds) {
    ref::RefCanvas c;
    graph::MaxX = c.MaxX = b[0];
    graph::MaxY = c.MaxY = b[1];
    std::memset(graph::BackBuffer, 0, 64000);
    int n = 0;
    for (const double x : xs)
      for (const double y : ys) {
        differential::SetBoth(c, std::uint8_t(1 + n++ % 255), false);
        graph::PutPixel(x, y);
        ref::RefPutPixel(c, x, y);
        ASSERT_TRUE(differential::SameFrame(c))
            << "bounds " << b[0] << " x " << b[1] << ": PutPixel(" << differential::Num(x) << ", "
            << differential::Num(y) << ")";
      }
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

struct SpanCase {
  double a, b, at;
  Pixels expected;
};

class SpanTest : public GraphTest {};

TEST_F(SpanTest, HLineTestsIntegerColumnsAndTheRealRow) {
  const SpanCase cases[] = {
      {5, 1, 10, Row(1, 5, 10)},
      {1, 5, 10, Row(1, 5, 10)},
      {-10, 400, 50, Row(1, 319, 50)},
      {0, 3, 0.4, Row(1, 3, 0)},      // the real row passes, column 0 does not
      {2.5, 3.5, 10, Row(2, 4, 10)},  // ends round to 2 and 4
      {3, 3, 5, Row(3, 3, 5)},
      {0, 3, 0, {}},  // integer row 0
      {10, 20, 199.4, Row(10, 20, 199)},
      {10, 20, 199.5, {}},  // rounds to row 200
      {10, 20, 200, {}},
      {10, 20, -0.5, {}},
      {318.5, 330, 20, Row(318, 319, 20)},
      {319.5, 400, 20, {}},  // the span starts at 320
      {-5, 0.5, 20, {}},     // 0.5 rounds to 0: nothing is left
      {-kInf, kInf, 30, Row(1, 319, 30)},
      {32767, 1e300, 30, {}},  // stops at 32767 without wrapping round
      {kNaN, 10, 30, {}},
      {10, kNaN, 30, {}},
      {1, 10, kNaN, {}},
  };
  for (const SpanCase& c : cases) {
    graph::ClearBuffer();
    graph::HLine(c.a, c.b, c.at);
    EXPECT_EQ(Lit(), c.expected) << "HLine(" << c.a << ", " << c.b << ", " << c.at << ")";
  }
}

TEST_F(SpanTest, VLineTestsTheRealColumnAndIntegerRows) {
  const SpanCase cases[] = {
      {0, 3, 0.4, Column(0, 1, 3)},  // the real column passes, row 0 does not
      {3, 3, 7, Column(7, 3, 3)},
      {3, 0, 5, Column(5, 1, 3)},
      {0, 3, 0, {}},  // integer column 0
      {-10, 400, 5, Column(5, 1, 199)},
      {2.5, 3.5, 8, Column(8, 2, 4)},
      {5, 6, 319.4, Column(319, 5, 6)},
      {5, 6, 319.5, {}},
      {198.5, 199.5, 10, Column(10, 198, 199)},  // 199.5 rounds to row 200
      {-kInf, kInf, 30, Column(30, 1, 199)},
      {kNaN, 10, 30, {}},
      {10, kNaN, 30, {}},
      {1, 10, kNaN, {}},
  };
  for (const SpanCase& c : cases) {
    graph::ClearBuffer();
    graph::VLine(c.a, c.b, c.at);
    EXPECT_EQ(Lit(), c.expected) << "VLine(" << c.a << ", " << c.b << ", " << c.at << ")";
  }
}

TEST_F(SpanTest, SpansWriteTheColourOfTheMomentAndNothingElse) {
  graph::SetColor(1, 2, 3);
  graph::HLine(1, 3, 1);
  graph::SetColor(5, 5, 5);
  graph::VLine(1, 3, 5);
  EXPECT_EQ(At(1, 1), 51);
  EXPECT_EQ(At(3, 1), 51);
  EXPECT_EQ(At(5, 3), 215);
  EXPECT_EQ(Lit().size(), 6u);
}

// Screen bounds that no caller sets (beyond the buffer, or negative): every store still
// lands inside the 320 x 200 frame, and a negative bound admits nothing. Each pixel of
// the frame's own edges is drawn exactly where the bounds reach past it.
TEST_F(PutPixelTest, BoundsBeyondTheBufferKeepEveryStoreInTheFrame) {
  differential::GuardedFrame guarded;
  const double points[][2] = {{319, 199}, {320, 10},    {10, 200},   {400.2, 150},
                              {1e4, 1e4}, {32766.6, 5}, {5, 32766.6}};
  for (const std::int16_t bound : {std::int16_t(32767), std::int16_t(-5)}) {
    std::memset(graph::BackBuffer, 0, 64000);
    graph::MaxX = bound;
    graph::MaxY = bound;
    for (const auto& p : points) graph::PutPixel(p[0], p[1]);
    graph::HLine(-10, 1e4, 199);
    graph::VLine(-10, 1e4, 319);
    graph::Line(-100, 50, 1e4, 60);
    for (const bool fill : {false, true}) {
      graph::SetFill(fill);
      graph::Circle(300, 180, 150);
      graph::Ellipse(300, 180, 150, 90);
      graph::Triangle(0, 0, 319, 199, 400, 20);
      graph::Rectangle(250, 150, 5000, 5000);
    }
    if (bound < 0) {
      EXPECT_TRUE(Lit().empty()) << "a negative bound drew";
    } else {
      EXPECT_EQ(At(319, 199), testing_graph::kInk);
    }
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
  EXPECT_TRUE(guarded.Intact());
}

TEST(NoBuffer, DrawingBeforeStartAndAfterStopDoesNothing) {
  pc::headless::Install();
  ASSERT_EQ(graph::BackBuffer, nullptr);
  auto drawEverything = [] {
    graph::PutPixel(10, 10);
    graph::HLine(1, 300, 10);
    graph::VLine(1, 100, 10);
    graph::Line(1, 1, 300, 150);
    for (bool fill : {false, true}) {
      graph::SetFill(fill);
      graph::Rectangle(1, 1, 300, 150);
    }
    graph::OutTextXY(10, 10, "text");
    graph::DrawChar(10, 10, graph::FontTable['A']);
  };
  graph::FontTable['t'][1][1] = 1;
  drawEverything();  // MaxX and MaxY are still 0 here
  pc::headless::QueueKeys("k");
  graph::StartGraphics();
  graph::StopGraphics();
  drawEverything();  // MaxX and MaxY are 320 and 200, the buffer is gone
  graph::FontTable = {};
  SUCCEED();
}

}  // namespace
