// golden_test.cpp - one frame of every scene, compared index for index with the frames
// stored under tests/golden/ (lossless paletted PNGs: the palette indices, the DAC as
// the PNG palette). After an intended change of a picture, regenerate them with
//   cmake --build build --target golden_frames
// and look at the new pictures before committing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/png.h"
#include "scene_shots/scene_shots.h"
#include "tests/frame_diff.h"

namespace {

namespace fs = std::filesystem;
using pc::headless::Frame;

// Writes what a reader of a failure needs beside the test's output: the actual and the
// expected frame, and a diff (black where equal, red where the indices differ).
std::string WriteEvidence(int scene, const Frame& actual, const Frame& expected) {
  const std::string stem = (fs::current_path() / ("scene" + std::to_string(scene))).string();
  Frame diff{actual.mode, std::vector<std::uint8_t>(actual.pixels.size(), 0), {}};
  diff.dac[1] = {255, 0, 0};
  for (std::size_t i = 0; i < diff.pixels.size() && i < expected.pixels.size(); ++i)
    diff.pixels[i] = actual.pixels[i] != expected.pixels[i] ? 1 : 0;
  pc::SaveIndexedPng(actual, stem + ".actual.png");
  pc::SaveIndexedPng(expected, stem + ".expected.png");
  pc::SaveIndexedPng(diff, stem + ".diff.png");
  return stem + ".{actual,expected,diff}.png";
}

class Golden : public ::testing::TestWithParam<int> {};

TEST_P(Golden, FrameMatchesTheStoredOne) {
  const int scene = GetParam();
  const std::string path = std::string(GOLDEN_DIR) + "/" + shots::GoldenName(scene);
  Frame expected{};
  ASSERT_TRUE(pc::LoadIndexedPng(path, expected))
      << "cannot read " << path << "; make it with: cmake --build build --target golden_frames";
  const std::string stem = "scene" + std::to_string(scene);
  for (const char* kind : {".actual.png", ".expected.png", ".diff.png"})
    fs::remove(stem + kind);  // no pictures left over from an earlier failure
  const Frame actual = shots::RenderGolden(scene);
  ASSERT_EQ(actual.mode, expected.mode);
  ASSERT_EQ(actual.pixels.size(), expected.pixels.size());

  const frames::Difference d =
      frames::Compare(actual.pixels.data(), expected.pixels.data(), actual.pixels.size());
  if (d.count != 0) {
    const std::string files = WriteEvidence(scene, actual, expected);
    ADD_FAILURE() << "scene " << scene << " against " << path << ":\n  "
                  << frames::Describe(d, actual.pixels.data(), expected.pixels.data(),
                                      pc::display::Width(actual))
                  << "\n  pictures: " << files;
  }
  EXPECT_EQ(actual.dac, expected.dac) << "the palette differs";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden, ::testing::Range(1, 13),
                         [](const auto& info) { return "Scene" + std::to_string(info.param); });

}  // namespace
