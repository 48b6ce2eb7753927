// Pictures of frames: the lossless form reads back exactly; the monitor form is 4:3.
#include "pc/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

namespace {

// The indices climb by 4 or 5 per pixel and wrap at a byte, so neighbours always differ: pixel 57
// gets 252 and pixel 58 gets 256, stored as 0. A shifted or swapped pixel would therefore show in
// the comparison.
pc::headless::Frame TestFrame() {
  pc::headless::Frame f{pc::kMode13h, std::vector<std::uint8_t>(64000),
                        pc::DefaultPalette(pc::kMode13h)};
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = std::uint8_t(i * 31 / 7);
  return f;
}

TEST(Png, IndexedRoundTripKeepsIndicesAndPalette) {
  const auto f = TestFrame();
  ASSERT_TRUE(pc::SaveIndexedPng(f, "frame.png"));
  pc::headless::Frame back{};
  ASSERT_TRUE(pc::LoadIndexedPng("frame.png", back));
  EXPECT_EQ(back.mode, f.mode);
  EXPECT_EQ(back.pixels, f.pixels);
  EXPECT_EQ(back.dac, f.dac);
}

TEST(Png, MonitorViewIsScaledTo4By3) {
  const auto f = TestFrame();
  // Scale 4 makes the width 320 * 4 = 1280. The height then follows from 4:3 as 960, where plain
  // scaling would give 200 * 4 = 800.
  ASSERT_TRUE(pc::SavePng(f, "view.png", {4, true}));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, "view.png"));
  EXPECT_EQ(img.width, 1280u);
  EXPECT_EQ(img.height, 960u);
  png_image_free(&img);
}

TEST(Png, BadInputIsRefused) {
  pc::headless::Frame text{pc::kModeText, {}, {}};
  EXPECT_FALSE(pc::SavePng(text, "x.png"));
  pc::headless::Frame back{};
  EXPECT_FALSE(pc::LoadIndexedPng("no-such.png", back));
  EXPECT_FALSE(pc::SavePng(TestFrame(), "/no-such-dir/x.png"));
}

// Programs written against 1.0 name the writer in pc::headless; those names stay.
TEST(Png, TheNamesOfOneDotZeroAreTheSameFunctions) {
  // Comparing addresses demands the very same function under both names; a wrapper that merely
  // forwards would fail.
  EXPECT_EQ(&pc::headless::SaveIndexedPng, &pc::SaveIndexedPng);
  EXPECT_EQ(&pc::headless::LoadIndexedPng, &pc::LoadIndexedPng);
  EXPECT_EQ(&pc::headless::ScreenshotLayout, &pc::ScreenshotLayout);
  const pc::headless::PngLayout layout{.scale = 2, .four_by_three = true};
  EXPECT_FALSE(pc::headless::SavePng(pc::Picture{}, "text-mode.png", layout));
}

}  // namespace
