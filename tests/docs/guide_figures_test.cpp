// The figures docs/guide.md states, each measured with the library itself: if one of
// them changes, the guide (and what a user was told) is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "graphlib/graphlib.h"
#include "pc/headless.h"
#include "pc/pc.h"

namespace {

// Checks the drawing library's stated figures by drawing on the headless machine and counting what
// lands in the back buffer. Each test starts with graphics on, a cleared buffer and the brightest
// colour, whose index is not zero. Most tests pass a drawing to Draw, which clears the buffer,
// runs it and returns the number of lit pixels and their bounding box; the others compare whole
// buffers or read colour indices and DAC registers. The key must be queued before StartGraphics,
// because the message waits for it.
class GuideFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::headless::Install();
    pc::headless::QueueKeys(" ");  // for the no-font message: the scratch folder has none
    graph::StartGraphics();
    graph::ClearBuffer();
    graph::SetColor(5, 5, 5);
  }
  void TearDown() override { graph::StopGraphics(); }

  // What a drawing lit on a cleared screen: the count, and the box around it.
  struct Lit {
    // The box starts inside out, so the first lit pixel sets all four sides. When nothing is lit,
    // count is 0 and the sides, Width and Height mean nothing.
    int count = 0, left = 1000, top = 1000, right = -1, bottom = -1;
    // Both edges are included: columns 10 to 20 make a width of 11.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
  };
  // A pixel counts as lit when its index is not 0, so drawing in colour 0 would go unseen. The
  // fill mode is set on every call, so one measurement does not carry over into the next.
  static Lit Draw(const std::function<void()>& draw, bool filled = false) {
    graph::ClearBuffer();
    graph::SetFill(filled);
    draw();
    Lit l;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (graph::BackBuffer[x + 320 * y] != 0) {
          ++l.count;
          l.left = std::min(l.left, x), l.right = std::max(l.right, x);
          l.top = std::min(l.top, y), l.bottom = std::max(l.bottom, y);
        }
    return l;
  }
  static bool Only(const Lit& l, int x, int y) { return l.count == 1 && l.left == x && l.top == y; }
};

TEST_F(GuideFigures, TheScreenAndItsCoordinates) {
  EXPECT_EQ(graph::GetMaxX(), 320);
  EXPECT_EQ(graph::GetMaxY(), 200);
  EXPECT_EQ(Draw([] { graph::PutPixel(0, 0); }).count, 0);
  EXPECT_TRUE(Only(Draw([] { graph::PutPixel(1, 1); }), 1, 1));
  EXPECT_TRUE(Only(Draw([] { graph::PutPixel(319, 199); }), 319, 199));
  // Column 0 can be reached only by a coordinate above zero: 0.3 rounds to 0 and is drawn, while
  // an exact 0 is not.
  EXPECT_TRUE(Only(Draw([] { graph::PutPixel(0.3, 6); }), 0, 6));
  EXPECT_TRUE(Only(Draw([] { graph::PutPixel(0.5, 6); }), 0, 6));
  // 319.5 rounds to 320, past the last column, but 319.4 rounds to 319 and is drawn.
  EXPECT_EQ(Draw([] { graph::PutPixel(319.5, 190); }).count, 0);
  EXPECT_TRUE(Only(Draw([] { graph::PutPixel(319.4, 186); }), 319, 186));
  const Lit line = Draw([] { graph::Line(0, 3, 12, 3); });
  EXPECT_EQ(line.left, 1);
  // Columns 0 to 12 are 13 pixels, and the one in column 0 is not drawn.
  EXPECT_EQ(line.count, 12);
}

TEST_F(GuideFigures, FillAgainstOutline) {
  const Lit filled = Draw([] { graph::Rectangle(10, 10, 20, 20); }, true);
  // 11 columns by 10 rows: the fill leaves out row 20, the bottom one.
  EXPECT_EQ(filled.count, 110);
  EXPECT_EQ(filled.Width(), 11);
  EXPECT_EQ(filled.Height(), 10);
  EXPECT_EQ(filled.top, 10);
  const Lit outline = Draw([] { graph::Rectangle(10, 10, 20, 20); });
  EXPECT_EQ(outline.Width(), 11);
  EXPECT_EQ(outline.Height(), 11);
  // Four sides of 11 pixels less the four corners counted twice: 44 - 4 = 40.
  EXPECT_EQ(outline.count, 40);
  const Lit reversed = Draw([] { graph::Rectangle(20, 20, 10, 10); }, true);
  // With the corners given in the opposite order the bottom row is filled too: 11 x 11 = 121.
  EXPECT_EQ(reversed.count, 121);
  EXPECT_EQ(reversed.bottom, 20);
  const Lit screen = Draw([] { graph::Rectangle(0, 0, 319, 199); }, true);
  // Columns 1..319 by rows 1..198: 319 x 198 = 63162. Column 0 and row 0 are not drawn, and the
  // fill leaves out row 199.
  EXPECT_EQ(screen.count, 63162);
  EXPECT_EQ(screen.left, 1);
  EXPECT_EQ(screen.top, 1);
  EXPECT_EQ(screen.right, 319);
  EXPECT_EQ(screen.bottom, 198);
  // The outline on column 0 loses that side.
  const Lit at_edge = Draw([] { graph::Rectangle(0, 9, 10, 16); });
  EXPECT_EQ(at_edge.left, 1);
  // Columns 1..10 of the top and bottom rows, then rows 10..15 of the right side.
  EXPECT_EQ(at_edge.count, 10 + 10 + 6);
}

TEST_F(GuideFigures, HalvesRoundToEven) {
  // 2.5 goes down to 2 but 3.5 goes up to 4; 7.49 is no half and simply rounds to the nearest.
  const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {5.5, 6}, {7.49, 7}, {1.5, 2}};
  for (const auto& [real, column] : cases)
    EXPECT_TRUE(Only(Draw([real = real] { graph::PutPixel(real, 2); }), column, 2)) << real;
  const Lit line = Draw([] { graph::Line(2.5, 12, 9.5, 12); });
  EXPECT_EQ(line.left, 2);
  EXPECT_EQ(line.right, 10);
  const Lit box = Draw([] { graph::Rectangle(20.5, 2.5, 30.5, 8.5); }, true);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.top, 2);
  // 8.5 rounds to 8, and that row is lit here, unlike the bottom row of a fill between
  // whole-number corners.
  EXPECT_EQ(box.bottom, 8);
}

TEST_F(GuideFigures, LinesAreTheSameFromEitherEnd) {
  graph::ClearBuffer();
  graph::Line(60, 44, 30, 26);
  // A copy is needed because the second line is drawn into the same buffer. 64000 is 320 x 200, so
  // every pixel is compared.
  const std::vector<std::uint8_t> one(graph::BackBuffer, graph::BackBuffer + 64000);
  graph::ClearBuffer();
  graph::Line(30, 26, 60, 44);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), graph::BackBuffer));
}

TEST_F(GuideFigures, TheColourModelAndTheFreeRegisters) {
  const struct {
    // The index is 36r + 6g + b: (1, 2, 3) gives 36 + 12 + 3 = 51.
    int r, g, b, index;
  } cases[] = {{0, 0, 0, 0}, {5, 5, 5, 215}, {1, 2, 3, 51}, {5, 0, 0, 180}};
  for (const auto& c : cases) {
    graph::SetColor(std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b));
    EXPECT_EQ(graph::CurrentColor, c.index);
  }
  // Red 6 carries the same formula past the colour cube: i = 39 gives green 6 and blue 3, so 216 +
  // 36 + 3 = 255, the last register.
  for (int i = 0; i < 40; ++i) {
    graph::SetColor(6, std::uint8_t(i / 6), std::uint8_t(i % 6));
    EXPECT_EQ(graph::CurrentColor, 216 + i);
  }
  EXPECT_EQ(pc::DacRegister(180), (pc::Rgb{255, 0, 0}));
  EXPECT_EQ(pc::DacRegister(215), (pc::Rgb{255, 255, 255}));
  // 216..255 are as the mode switch left them: the library does not touch them.
  const pc::Palette fresh = pc::DefaultPalette(pc::kMode13h);
  for (int r = 216; r < 256; ++r)
    EXPECT_EQ(pc::DacRegister(std::uint8_t(r)), fresh[std::size_t(r)]);
  // Set before StartGraphics, they do not survive its switch to graphics.
  graph::StopGraphics();
  pc::SetDacRegisters(216, {{1, 2, 3}});
  // The restart meets the missing font again, so it needs a key of its own. Graphics must be on
  // again at the end for TearDown to stop.
  pc::headless::QueueKeys(" ");
  graph::StartGraphics();
  EXPECT_EQ(pc::DacRegister(216), fresh[216]);
  graph::ClearBuffer();
  graph::SetColor(5, 5, 5);
  EXPECT_EQ(Draw([] {}).count, 0);  // ClearBuffer is black whatever the colour
}

}  // namespace
