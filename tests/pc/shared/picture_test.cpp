// What every display shows: the picture taken from the machine, the pixel aspect, and
// where the picture goes in a window or terminal at whole-number scales.
#include <gtest/gtest.h>

#include <string>

#include "pc/backends/web/page_keys.h"
#include "pc/core/backend.h"
#include "pc/core/settings.h"
#include "pc/shared/picture.h"
#include "pc/picture.h"
#include "pc/headless.h"
#include "pc/shared/keymap.h"

namespace {

TEST(Display, PixelAspectIsTheShapeOfOnePixelOnTheFourByThreeGlass) {
  EXPECT_EQ(pc::display::PixelAspect(320, 200), (pc::display::Aspect{5, 6}));
  EXPECT_EQ(pc::display::PixelAspect(640, 480), (pc::display::Aspect{1, 1}));
  EXPECT_EQ(pc::display::PixelAspect(640, 400), (pc::display::Aspect{5, 6}));
  EXPECT_EQ(pc::display::PixelAspect(0, 200), (pc::display::Aspect{1, 1}));
}

TEST(Display, APictureIsTakenOnlyWhenTheMachineChanged) {
  pc::headless::Install();
  pc::SetVideoMode(pc::kMode13h);
  pc::Picture shown;
  std::uint64_t version = ~std::uint64_t(0);
  ASSERT_TRUE(pc::TakePicture(pc::Machine(), version, shown));
  EXPECT_TRUE(pc::display::Complete(shown));
  EXPECT_EQ(shown.dac, pc::DefaultPalette(pc::kMode13h));
  EXPECT_FALSE(pc::TakePicture(pc::Machine(), version, shown)) << "nothing changed";

  pc::SetDacRegister(7, 1, 2, 3);
  ASSERT_TRUE(pc::TakePicture(pc::Machine(), version, shown));
  EXPECT_EQ(shown.dac[7], (pc::Rgb{1, 2, 3}));

  std::vector<std::uint8_t> frame(64000, 9);
  pc::CopyToVideoMemory(frame.data(), frame.size());
  ASSERT_TRUE(pc::TakePicture(pc::Machine(), version, shown));
  EXPECT_EQ(shown.pixels, frame);

  pc::SetVideoMode(pc::kModeText);
  ASSERT_TRUE(pc::TakePicture(pc::Machine(), version, shown));
  EXPECT_FALSE(pc::display::Complete(shown)) << "text mode has no picture";
}

TEST(IntegerScale, EveryRowTheSameWholeNumberOfRowsOrFitWhenNoneFits) {
  using pc::display::Rect;
  struct Case {
    int w, h, rows;
    Rect want;
  };
  for (const Case& c : {
           Case{960, 720, 200, {80, 60, 800, 600}},       // 3 rows each (fit would be 3.6)
           Case{1280, 1024, 200, {106, 112, 1067, 800}},  // 4; the width to the nearest
           Case{1000, 400, 200, {233, 0, 533, 400}},      // the height decides
           Case{320, 240, 200, {26, 20, 267, 200}},       // 1 row each
           Case{1280, 960, 480, {0, 0, 1280, 960}},       // 640x480: 2
           Case{1279, 960, 480, {319, 240, 640, 480}},    // one column short of 2
           Case{300, 150, 200, {50, 0, 200, 150}},        // too small for 1: fit
       }) {
    EXPECT_EQ(pc::display::IntegerScale(c.w, c.h, c.rows), c.want) << c.w << "x" << c.h;
  }
}

}  // namespace
