// The fast forms' entries at the edges of what they cover: just inside each limit they
// draw the reference's pixels, just outside it they decline and leave the frame as it
// was, so that the plain walk draws instead. And the store forms: each one the
// processor has stores exactly the bytes asked for, at every length and alignment.
#include <cstring>
#include <string>
#include <vector>

#include "graphlib/walks.h"
#include "tests/graphlib/differential.h"
#include "tests/graph_fixture.h"
#include "tests/graphlib/reference_shapes.h"

namespace {

using testing_graph::GraphTest;
namespace d = graph::detail;

class FastFormsTest : public GraphTest {
 protected:
  // A frame of a pattern on both sides, so that a store anywhere shows.
  void Pattern() {
    for (int i = 0; i < 64000; ++i) c_.buffer[i] = std::uint8_t(i * 7 + 3);
    std::memcpy(graph::BackBuffer, c_.buffer.data(), 64000);
  }
  // With each build of the fast shapes: whether the entry drew, and the frame against
  // the reference's call (when it drew) or against the untouched pattern (when it
  // declined).
  template <class Fast, class Ref>
  void Expect(const std::string& what, bool draws, Fast fast, Ref ref) {
    differential::WithEachShapeBuild([&] {
      Pattern();
      differential::SetBoth(c_, 201, filled_);
      const bool drew = fast(*d::shapeEntries);
      EXPECT_EQ(drew, draws) << what;
      if (drew) ref(c_);
      EXPECT_TRUE(differential::SameFrame(c_)) << what;
    });
  }
  ref::RefCanvas c_;
  bool filled_ = false;
};

TEST_F(FastFormsTest, CircleEntryDeclinesOutsideItsRadii) {
  struct Case {
    bool filled;
    int r;
    bool draws;
  };
  // clang-format off
  const Case cases[] = {
      {false, 0, false},  {false, -1, false}, {false, 1, true},
      {false, d::kCircleRangedOutline - 1, true}, {false, d::kCircleRangedOutline, true},
      {false, d::kCircleExactRadius, true},       {false, d::kCircleExactRadius + 1, false},
      {true, -1, false},  {true, 0, true},    {true, d::kCircleLargeDisc - 1, true},
      {true, d::kCircleLargeDisc, true},
  };
  // clang-format on
  for (const Case& k : cases)
    for (const double yc : {100.0, 100.5, double(k.r) + 30}) {  // the centre, or the top arc
      filled_ = k.filled;
      const double xc = 160.25;
      Expect(
          std::string(k.filled ? "filled" : "outline") + " r " + std::to_string(k.r) + ", yc " +
              std::to_string(yc),
          k.draws,
          [&](const d::ShapeEntries& f) { return f.circle(xc, yc, std::int16_t(k.r), k.filled); },
          [&](ref::RefCanvas& c) { ref::RefCircle(c, xc, yc, k.r); });
    }
}

TEST_F(FastFormsTest, EllipseEntryDeclinesRadiiThatAreNotSmallWholeNumbers) {
  const int w = d::kEllipseWholeRadius;
  struct Case {
    double rx, ry;
    bool draws;
  };
  const Case cases[] = {
      {40, 25, true},       {w, 30, true},         {-w, 30, true},       {30, w, true},
      {w + 1.0, 30, false}, {-w - 1.0, 30, false}, {30, w + 1.0, false}, {40.5, 25, false},
      {40, 25.25, false},   {0, 0, true},          {0, -3, true},
  };
  for (const Case& k : cases)
    for (const bool filled : {false, true})
      for (const double xc : {160.0, 160.5}) {
        filled_ = filled;
        const double yc = k.ry > 200 ? k.ry + 20 : 100;  // a tall one shows its top arc
        Expect(
            std::string(filled ? "filled" : "outline") + " rx " + std::to_string(k.rx) + " ry " +
                std::to_string(k.ry) + ", xc " + std::to_string(xc),
            k.draws,
            [&](const d::ShapeEntries& f) { return f.ellipse(xc, yc, k.rx, k.ry, filled); },
            [&](ref::RefCanvas& c) { ref::RefEllipse(c, xc, yc, k.rx, k.ry); });
      }
}

// Filled ellipses wider than the screen, whose rows come from roots two at a time, for
// every ry up to 100: rx at the width from which they do (161; 159 still walks) and
// beyond, so each row count of either parity, negative rx too.
TEST_F(FastFormsTest, FilledEllipseRowsFromRootsForEveryHeight) {
  const double xc = 160, yc = 100;
  filled_ = true;
  for (const int rx : {159, 161, 319, -1000, 2048})
    for (int ry = 1; ry <= 100; ++ry) {
      Expect(
          "filled rx " + std::to_string(rx) + " ry " + std::to_string(ry), true,
          [&](const d::ShapeEntries& f) { return f.ellipse(xc, yc, rx, ry, true); },
          [&](ref::RefCanvas& c) { ref::RefEllipse(c, xc, yc, rx, ry); });
      if (HasFailure()) return;
    }
}

// The outline around a whole-number centre tests the screen on integers: its points on
// column or row 0, on the bound and just inside it, under narrower bounds too (MaxX 1
// admits no column), must be kept or dropped as PutPixel keeps or drops them; a centre
// just off the whole numbers takes the real test and must agree as well.
TEST_F(FastFormsTest, EllipseOutlineAtTheScreenEdges) {
  struct Bounds {
    std::int16_t x, y;
  };
  const Bounds bounds[] = {{320, 200}, {100, 60}, {2, 200}, {1, 1}};
  struct Shape {
    double xc, yc, rx, ry;
  };
  const Shape shapes[] = {
      {0, 0, 5, 3},   {1, 1, 1, 1},   {100, 60, 4, 7},  {99, 59, 1, 1},   {319, 199, 3, 3},
      {-3, 30, 4, 9}, {50, -2, 9, 4}, {330, 30, 12, 6}, {160, 100, 0, 0}, {0.5, 0, 5, 3},
  };
  for (const Bounds& b : bounds)
    for (const Shape& s : shapes) {
      graph::MaxX = c_.MaxX = b.x;
      graph::MaxY = c_.MaxY = b.y;
      Expect(
          "Ellipse(" + std::to_string(s.xc) + ", " + std::to_string(s.yc) + ", " +
              std::to_string(s.rx) + ", " + std::to_string(s.ry) + "), bounds " +
              std::to_string(b.x) + " x " + std::to_string(b.y),
          true, [&](const d::ShapeEntries& f) { return f.ellipse(s.xc, s.yc, s.rx, s.ry, false); },
          [&](ref::RefCanvas& c) { ref::RefEllipse(c, s.xc, s.yc, s.rx, s.ry); });
    }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

// Filled rows over the screen's whole width are stored as one run where the screen is as
// wide as the buffer: the bytes between them (column 0, and past a narrower screen the
// columns beyond it) must come out as they were, under every bound (MaxY 2 leaves a
// single row, MaxX 2 a single column and MaxX 1 none).
TEST_F(FastFormsTest, FullWidthRowsKeepTheColumnsBetweenThem) {
  struct Bounds {
    std::int16_t x, y;
  };
  const Bounds bounds[] = {{320, 200}, {319, 200}, {320, 120}, {320, 2}, {2, 200}, {1, 200}};
  struct Shape {
    const char* what;
    double xc, yc, rx, ry;  // ry < 0: a circle of radius rx
  };
  const Shape shapes[] = {
      {"disc over the screen", 160, 100, 400, -1},
      {"disc walked, full rows in the middle", 160, 100, 190, -1},
      {"disc, top arc on row 50", 100, 10050, 10000, -1},
      {"disc, top arc on row 1", 160, 10000 + 1, 10000, -1},
      {"ellipse over the screen", 160, 100, 600, 300},
  };
  filled_ = true;
  for (const Bounds& b : bounds)
    for (const Shape& s : shapes) {
      graph::MaxX = c_.MaxX = b.x;
      graph::MaxY = c_.MaxY = b.y;
      Expect(
          std::string(s.what) + ", bounds " + std::to_string(b.x) + " x " + std::to_string(b.y),
          true,
          [&](const d::ShapeEntries& f) {
            return s.ry < 0 ? f.circle(s.xc, s.yc, std::int16_t(s.rx), true)
                            : f.ellipse(s.xc, s.yc, s.rx, s.ry, true);
          },
          [&](ref::RefCanvas& c) {
            if (s.ry < 0)
              ref::RefCircle(c, s.xc, s.yc, s.rx);
            else
              ref::RefEllipse(c, s.xc, s.yc, s.rx, s.ry);
          });
    }
  graph::MaxX = 320;
  graph::MaxY = 200;
}

TEST_F(FastFormsTest, TriangleEntryDeclinesCornersOutsideTheFrame) {
  struct Case {
    double x1, y1, x2, y2, x3, y3;
    bool draws;
  };
  const Case cases[] = {
      {10, 10, 30, 20, 0, 40, true},      // a corner in column 0
      {10, 0, 30, 20, 5, 40, true},       // and in row 0
      {319, 199, 300, 20, 5, 40, true},   // the frame's last column and row
      {-1, 10, 30, 20, 5, 40, false},     // one column left of the frame
      {320, 10, 30, 20, 5, 40, false},    // one right of it
      {10, 10, 30, 200, 5, 40, false},    // one row below it
      {10, -0.6, 30, 20, 5, 40, false},   // rounds to row -1
      {10, 10, 30, 10, 50, 10, false},    // no fill row: three equal y
      {10, 10, 20, 10, 15, 10.3, false},  // no fill row: the apex rounds onto the side
      {10, 10.2, 30, 10.4, 0, 20, true},  // the top two share a rounded row
  };
  filled_ = true;
  for (const Case& k : cases) {
    const d::TriangleCorner corner[3] = {{k.y1, d::Round16(k.x1), d::Round16(k.y1)},
                                         {k.y2, d::Round16(k.x2), d::Round16(k.y2)},
                                         {k.y3, d::Round16(k.x3), d::Round16(k.y3)}};
    Expect(
        "corners " + std::to_string(k.x1) + "," + std::to_string(k.y1) + " " +
            std::to_string(k.x2) + "," + std::to_string(k.y2) + " " + std::to_string(k.x3) + "," +
            std::to_string(k.y3),
        k.draws,
        [&](const d::ShapeEntries& f) {
          d::TriangleCorner order[3];
          const d::TriangleFill fill = d::PlanTriangleFill(corner, order);
          return f.filledTriangle(fill, order);
        },
        [&](ref::RefCanvas& c) { ref::RefTriangle(c, k.x1, k.y1, k.x2, k.y2, k.x3, k.y3); });
  }
}

// Below the middle corner the fill's end on the lower edge's side is that edge's own
// position in the general form, and a row ahead of it in the flat forms or off it where
// the top corner shares the middle one's row but not its column: the lower edge's runs
// are joined untested only in the first case. Each triangle has a shallow lower edge
// (and its mirror image), where a run a row ahead of the fill leaves a gap.
TEST_F(FastFormsTest, TriangleRowsBelowTheMiddleCornerKeepTheirGaps) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, x3, y3;
  };
  const Case cases[] = {
      {"general, top corner above the middle one", 100, 20, 60, 60, 250, 70},
      {"general, top and middle share row and column", 100, 20.2, 100.3, 20.4, 300, 40},
      {"general, top and middle share a row", 100, 20.2, 140, 20.4, 300, 40},
      {"general, shared row, vertical lower edge", 100, 20.2, 140, 20.4, 140, 90},
      {"flat top", 20, 30, 60, 30, 300, 45},
      {"flat top, its corners in one column", 100, 30, 100.4, 30, 300, 45},
  };
  filled_ = true;
  for (const Case& k : cases)
    for (const bool mirrored : {false, true}) {
      const auto x = [&](double v) { return mirrored ? 319 - v : v; };
      const double x1 = x(k.x1), x2 = x(k.x2), x3 = x(k.x3);
      Expect(
          std::string(k.what) + (mirrored ? ", mirrored" : ""), true,
          [&](const d::ShapeEntries&) {
            graph::Triangle(x1, k.y1, x2, k.y2, x3, k.y3);
            return true;
          },
          [&](ref::RefCanvas& c) { ref::RefTriangle(c, x1, k.y1, x2, k.y2, x3, k.y3); });
    }
}

// Every store form, in each build of the fast shapes, on runs of 1..400 bytes (past the
// longest the wide build stores inline) at every alignment within 64: the bytes asked
// for and no others, in a block with room either side.
TEST(StoreForms, EachFormStoresExactlyTheRun) {
  std::vector<std::uint8_t> block(1024), expected(1024);
  differential::WithEachStores([&] {
    graph::CurrentColor = 0x5A;
    for (int n = 1; n <= 400; ++n)
      for (int offset = 64; offset < 128; ++offset) {
        std::memset(block.data(), 0xC3, block.size());
        std::memcpy(expected.data(), block.data(), block.size());
        std::memset(expected.data() + offset, 0x5A, std::size_t(n));
        d::shapeEntries->storeRun(block.data() + offset, n);
        ASSERT_EQ(0, std::memcmp(block.data(), expected.data(), block.size()))
            << "run of " << n << " at offset " << offset;
      }
  });
}

// A form the processor lacks cannot be forced, and trying leaves the form in use as it was.
template <class Form>
void ExpectEachLackingFormRefused(const d::Choice<Form>& choice) {
  for (const Form form : choice)
    if (!choice.has(form)) {
      const Form before = choice.current();
      EXPECT_FALSE(choice.use(form)) << choice.name(form);
      EXPECT_EQ(choice.current(), before);
    }
}

TEST(StoreForms, TheFormChosenAtStartIsOneTheProcessorHas) {
  const d::Choice<d::Stores>& stores = d::storeForms;
  EXPECT_TRUE(stores.has(stores.best()));
#if defined(__x86_64__)
  EXPECT_TRUE(stores.has(d::Stores::kSse2));  // every x86-64 processor
#endif
  EXPECT_TRUE(stores.has(d::Stores::kMemset));
  ExpectEachLackingFormRefused(stores);
  const d::Choice<d::ShapeBuild>& shapes = d::shapeBuilds;
  EXPECT_TRUE(shapes.has(shapes.best()));
  EXPECT_TRUE(shapes.has(d::ShapeBuild::kPlain));
  ExpectEachLackingFormRefused(shapes);
}

// The wide build of the fast shapes (walks.h) is the one chosen at start wherever the
// processor runs it. Where it does not, every test that draws with each build drew with
// the plain build alone, and this test is skipped to say so.
TEST(ShapeBuilds, TheWideBuildIsChosenWhereTheProcessorRunsIt) {
  const d::Choice<d::ShapeBuild>& builds = d::shapeBuilds;
  if (!builds.has(d::ShapeBuild::kAvx512))
    GTEST_SKIP() << "no AVX-512 build of the fast shapes runs here (the processor lacks "
                    "AVX-512, or the library was built without it): the shapes' tests "
                    "drew with the plain build alone";
  EXPECT_EQ(builds.best(), d::ShapeBuild::kAvx512);
  EXPECT_STREQ(builds.name(builds.best()), "avx512");
}

}  // namespace
