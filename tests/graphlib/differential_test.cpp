// The library against the literal reference: many random calls with awkward values, in
// both fill modes, compared byte for byte after every call. A failure names the seed,
// the call and the first differing pixel.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/random_values.h"
#include "tests/graphlib/reference.h"

namespace {

using testing_graph::GraphTest;

using differential::Num;

// A random font: mostly background, some ink, and words that only look like ink.
void RandomFont(rv::NastyReals& r, fontfile::FontTable& font) {
  static constexpr std::uint16_t kWords[] = {0, 0, 0, 1, 1, 2, 256, 257, 0xFFFF};
  for (auto& glyph : font)
    for (auto& column : glyph)
      for (auto& word : column) word = kWords[r.Int(0, 8)];
}

std::int16_t TextCoord(rv::NastyReals& r, int bound) {
  switch (r.Int(0, 4)) {
    case 0: return std::int16_t(r.Int(-10, 1));
    case 1: return std::int16_t(r.Int(bound - 9, bound + 1));
    case 2: return std::int16_t(r.Chance(50) ? r.Int(-32768, -32700) : r.Int(32700, 32767));
    case 3: return std::int16_t(r.Int(-2100, -1900));
    default: return std::int16_t(r.Int(-20, bound + 20));
  }
}

std::string RandomText(rv::NastyReals& r) {
  const int n = r.Chance(10) ? r.Int(250, 300) : r.Int(0, 6);
  std::string s;
  for (int i = 0; i < n; ++i) s += char(r.Int(0, 255));
  return s;
}

class DifferentialTest : public GraphTest {
 protected:
  // Runs `calls` random operations on both sides, comparing after each one.
  void Run(std::uint64_t seed, int calls, bool extreme) {
    rv::NastyReals r(seed);
    ref::RefCanvas c;
    c.MaxX = graph::MaxX;
    c.MaxY = graph::MaxY;
    RandomFont(r, c.font);
    graph::FontTable = c.font;
    std::memset(graph::BackBuffer, 0, 64000);
    auto X = [&] { return extreme ? r.Wild(320) : r.X(); };
    auto Y = [&] { return extreme ? r.Wild(200) : r.Y(); };

    for (int i = 0; i < calls; ++i) {
      const std::uint8_t color = std::uint8_t(r.Int(1, 255));
      const bool fill = r.Chance(50);
      differential::SetBoth(c, color, fill);

      std::string call;
      switch (r.Int(0, 6)) {
        case 0: {
          const double x = X(), y = Y();
          call = "PutPixel(" + Num(x) + ", " + Num(y) + ")";
          graph::PutPixel(x, y);
          ref::RefPutPixel(c, x, y);
          break;
        }
        case 1: {
          const double a = X(), b = r.CoordLike(320, a), y = Y();
          call = "HLine(" + Num(a) + ", " + Num(b) + ", " + Num(y) + ")";
          graph::HLine(a, b, y);
          ref::RefHLine(c, a, b, y);
          break;
        }
        case 2: {
          const double a = Y(), b = r.CoordLike(200, a), x = X();
          call = "VLine(" + Num(a) + ", " + Num(b) + ", " + Num(x) + ")";
          graph::VLine(a, b, x);
          ref::RefVLine(c, a, b, x);
          break;
        }
        case 3:
        case 4: {
          const double x1 = X(), y1 = Y();
          const double x2 = r.CoordLike(320, x1), y2 = r.CoordLike(200, y1);
          call = "Line(" + Num(x1) + ", " + Num(y1) + ", " + Num(x2) + ", " + Num(y2) + ")";
          graph::Line(x1, y1, x2, y2);
          ref::RefLine(c, x1, y1, x2, y2);
          break;
        }
        case 5: {
          // The literal walk of a filled rectangle costs rows x columns, so in extreme
          // runs a filled one, whose columns may be 65536 wide, is a few rows high
          // (rectangle_test covers huge rows).
          const bool wildY = extreme && !fill;
          const double x1 = X(), y1 = wildY ? Y() : r.Y();
          const double x2 = extreme ? X() : r.CoordLike(320, x1);
          const double y2 = wildY ? Y() : extreme ? r.Near(y1) : r.CoordLike(200, y1);
          call = std::string(fill ? "filled " : "outline ") + "Rectangle(" + Num(x1) + ", " +
                 Num(y1) + ", " + Num(x2) + ", " + Num(y2) + ")";
          graph::Rectangle(x1, y1, x2, y2);
          ref::RefRectangle(c, x1, y1, x2, y2);
          break;
        }
        default: {
          const std::int16_t x = TextCoord(r, 320), y = TextCoord(r, 200);
          const std::string text = RandomText(r);
          call = "OutTextXY(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                 std::to_string(text.size()) + " characters)";
          graph::OutTextXY(x, y, text);
          ref::RefOutTextXY(c, x, y, text);
          break;
        }
      }
      ASSERT_TRUE(differential::SameFrame(c)) << "seed " << seed << ", call " << i << ": " << call;
    }
  }
};

using differential::kSeeds;

// With each store form forced in turn.
TEST_F(DifferentialTest, NastyValuesMatchTheReference) {
  differential::WithEachStores([&] {
    for (std::uint64_t seed : kSeeds) {
      Run(seed, 4000, false);
      if (HasFatalFailure()) return;
    }
  });
}

// A smaller screen bound than the buffer: every clip must use MaxX and MaxY, not 320x200.
TEST_F(DifferentialTest, ClippingFollowsMaxXAndMaxY) {
  const std::int16_t bounds[][2] = {{100, 50}, {1, 1}, {2, 2}, {320, 3}, {0, 0}};
  for (const auto& b : bounds) {
    graph::MaxX = b[0];
    graph::MaxY = b[1];
    Run(100 + b[0], 1500, false);
    if (HasFatalFailure()) break;
  }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// NaN, infinities and values far beyond 16 and 32 bits: no crash, no undefined behaviour
// (run under the sanitizers), no store outside the frame, and the same bytes as the
// reference where the reference makes the same choices.
TEST_F(DifferentialTest, ExtremeValuesMatchTheReferenceAndStayInTheFrame) {
  differential::GuardedFrame guarded;
  for (std::uint64_t seed : kSeeds) {
    Run(1000 + seed, 1500, true);
    if (HasFatalFailure()) break;
  }
  EXPECT_TRUE(guarded.Intact());
}

}  // namespace
