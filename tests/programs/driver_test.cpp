// The demo driver: banners, the scene sequence, the key hand-over, the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fontfile/fontfile.h"
#include "graphdemo/demo.h"
#include "graphlib/internal.h"
#include "pc/headless.h"

namespace {

using pc::headless::Recorded;
const std::string kTitle = "Zozuvar Unit v1.0 Demonstration";

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::headless::Install();
    fontfile::FontTable empty{};
    ASSERT_TRUE(fontfile::WriteFile("font.dat", empty));
  }
  void TearDown() override { std::remove("font.dat"); }

  // Frames shown in each scene, read off the event log: a scene's frames are those
  // between two key reads once graphics are up.
  static std::vector<int> FramesPerScene() {
    std::vector<int> counts;
    bool graphics = false;
    for (const std::string& e : Recorded().events) {
      if (e == "mode 13") {
        graphics = true;
        counts.push_back(0);
      } else if (e == "mode 03") {
        graphics = false;
      } else if (graphics && e.rfind("key ", 0) == 0) {
        counts.push_back(0);
      } else if (graphics && e.rfind("frame ", 0) == 0) {
        ++counts.back();
      }
    }
    return counts;
  }
};

TEST_F(Driver, TypedAheadKeysEndEachSceneAfterOneFrame) {
  pc::headless::QueueKeys(std::string(13, 'x'));
  EXPECT_EQ(pc::Run(demo::RunDemo), 0);
  EXPECT_EQ(FramesPerScene(), std::vector<int>(12, 1));
  // Banner key and eleven hand-overs; the key that ended scene 12 stays unread.
  EXPECT_EQ(Recorded().keys_read, 12u);
  EXPECT_TRUE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 'x');
}

TEST_F(Driver, BannersComeOutInOrderAroundGraphics) {
  pc::headless::QueueKeys(std::string(13, 'x'));
  ASSERT_EQ(pc::Run(demo::RunDemo), 0);
  const auto& ev = Recorded().events;
  ASSERT_GE(ev.size(), 7u);
  EXPECT_EQ(ev[0], "line ");
  EXPECT_EQ(ev[1], "line " + kTitle);
  EXPECT_EQ(ev[2], "key 120");  // the banner's key wait, before graphics
  EXPECT_EQ(ev[3], "mode 13");
  EXPECT_EQ(ev[ev.size() - 3], "mode 03");
  EXPECT_EQ(ev[ev.size() - 2], "line ");
  EXPECT_EQ(ev[ev.size() - 1], "line " + kTitle);
  EXPECT_EQ(Recorded().lines, (std::vector<std::string>{"", kTitle, "", kTitle}));
}

TEST_F(Driver, ScenesRunUntilAKeyArrives) {
  pc::headless::QueueKeys("a");
  // Scene 1 sees its key after frame 3, scene 2 after frame 8 in all, the rest at once.
  pc::headless::QueueKeyAfterFrame(3, 'b');
  pc::headless::QueueKeyAfterFrame(8, 'c');
  pc::headless::QueueKeys(std::string(10, 'x'));
  ASSERT_EQ(pc::Run(demo::RunDemo), 0);
  std::vector<int> want(12, 1);
  want[0] = 3;
  want[1] = 5;
  EXPECT_EQ(FramesPerScene(), want);
}

TEST_F(Driver, TwoReadKeyEndsTwoScenes) {
  pc::headless::QueueKeys("a");
  pc::headless::QueueKeyAfterFrame(4, 0, 72);  // an arrow key during scene 1
  pc::headless::QueueKeyAfterFrame(9, 'c');    // scene 3 runs until frame 9
  pc::headless::QueueKeys(std::string(9, 'x'));
  ASSERT_EQ(pc::Run(demo::RunDemo), 0);
  std::vector<int> want(12, 1);
  want[0] = 4;  // ended by the arrow key
  want[1] = 1;  // ended by its still waiting scan code
  want[2] = 4;
  EXPECT_EQ(FramesPerScene(), want);
}

TEST_F(Driver, TwoReadKeyAtTheBannerLetsSceneOneShowOneFrame) {
  pc::headless::QueueExtendedKey(59);  // F1
  pc::headless::QueueKeyAfterFrame(5, 'b');
  pc::headless::QueueKeys(std::string(11, 'x'));
  ASSERT_EQ(pc::Run(demo::RunDemo), 0);
  const auto frames = FramesPerScene();
  ASSERT_EQ(frames.size(), 12u);
  EXPECT_EQ(frames[0], 1);
  EXPECT_EQ(frames[1], 4);
}

TEST_F(Driver, MissingFontStillRunsAllScenesAndTheClosingBanner) {
  std::remove("font.dat");
  pc::headless::QueueKeys(std::string(14, 'x'));  // one more: the font message's wait
  ASSERT_EQ(pc::Run(demo::RunDemo), 0);
  EXPECT_EQ(FramesPerScene(), std::vector<int>(12, 1));
  const auto& lines = Recorded().lines;
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Font.dat NOT found");
  EXPECT_EQ(lines.back(), kTitle);
}

TEST_F(Driver, FillModeFollowsTheSceneTable) {
  const bool want[12] = {true, true,  true,  true,  false, true,
                         true, false, false, false, true,  true};
  for (int i = 0; i < demo::kSceneCount; ++i) EXPECT_EQ(demo::kScenes[i].fill, want[i]) << i + 1;
}

TEST_F(Driver, EndOfInputStopsTheRunWithItsStatus) {
  for (std::size_t keys : {0u, 1u, 5u}) {
    SCOPED_TRACE(keys);
    pc::headless::Install();
    pc::headless::QueueKeys(std::string(keys, 'x'));
    // With fewer keys than hand-overs the blocking read finds the input ended.
    EXPECT_EQ(pc::Run(demo::RunDemo), pc::kStatusInputEnded);
    EXPECT_EQ(Recorded().events.back(), "end of input");
    if (graph::BackBuffer != nullptr) graph::StopGraphics();
  }
}

}  // namespace
