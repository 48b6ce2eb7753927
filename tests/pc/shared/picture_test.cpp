// What every display shows: the picture taken from the machine, and the pixel aspect.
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

}  // namespace
