// Captures the program makes (pc::Screenshot, pc::StartRecording, pc::StopRecording): the
// display keys' files, of the frame the program was at, the same again in a replay.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/core/replay.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/png.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_paths;  // what the captures answered, in order

// Frames of growing bars; a screenshot after frame 3, a recording of frames 4 to 6.
int Captures() {
  pc::SetVideoMode(pc::kMode13h);
  std::vector<std::uint8_t> memory(64000, 0);
  for (int frame = 1; frame <= 8; ++frame) {
    for (int x = 0; x < 320; ++x)
      memory[std::size_t(frame * 20 * 320 + x)] = std::uint8_t(frame + 16);
    pc::CopyToVideoMemory(memory.data(), memory.size());
    if (frame == 3) {
      g_paths.push_back(pc::Screenshot());
      EXPECT_TRUE(pc::StartRecording());
    }
    if (frame == 6) g_paths.push_back(pc::StopRecording());
    pc::KeyPressed();
  }
  return 0;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The images of a GIF, and how long it plays in 1/100 s.
std::pair<int, int> GifImages(const std::string& path) {
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return {-1, -1};
  int centis = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    centis += gcb.DelayTime;
  }
  const std::pair<int, int> out{gif->ImageCount, centis};
  DGifCloseFile(gif, &err);
  return out;
}

class CaptureFromCode : public ::testing::Test {
 protected:
  testing_dirs::ScratchDir scratch_;
};

TEST_F(CaptureFromCode, FilesOfTheFrameTheProgramWasAtAndTheSameInAReplay) {
  fs::create_directory("recorded");
  fs::current_path("recorded");
  pc::headless::Install();
  g_paths.clear();
  pc::replay::StartRecording("../run.replay", "captures");
  ASSERT_EQ(pc::Run(Captures), 0);
  pc::replay::FinishSession();
  const std::vector<std::string> recorded = g_paths;
  ASSERT_EQ(recorded, (std::vector<std::string>{"capture/pc_capture_from_code_test-0001.png",
                                                "capture/pc_capture_from_code_test-0001.gif"}));
  // The screenshot is frame 3 as it was copied.
  pc::headless::Frame shot;
  ASSERT_TRUE(pc::headless::LoadIndexedPng(recorded[0], shot));
  EXPECT_EQ(shot.pixels, pc::headless::Recorded().frames[2].pixels);
  EXPECT_TRUE(fs::exists("capture/pc_capture_from_code_test-0001-4x3.png"));
  // Frame 3 (the picture when it started), then 4, 5 and 6, each for a copy's 14 ms: the
  // GIF plays 56 ms (a picture of less than 2/100 s gives way to the next, pc/gif.h).
  EXPECT_EQ(GifImages(recorded[1]).second, 6);
  EXPECT_GE(GifImages(recorded[1]).first, 2);

  fs::current_path("..");
  fs::create_directory("replayed");
  fs::current_path("replayed");
  pc::headless::Install();
  g_paths.clear();
  pc::replay::StartReplay("../run.replay", "captures");
  ASSERT_EQ(pc::Run(Captures), 0);
  pc::replay::FinishSession();
  EXPECT_EQ(g_paths, recorded);
  for (const char* file :
       {"pc_capture_from_code_test-0001.png", "pc_capture_from_code_test-0001-4x3.png",
        "pc_capture_from_code_test-0001.gif"})
    EXPECT_EQ(Bytes(fs::path("capture") / file), Bytes(fs::path("../recorded/capture") / file))
        << file;
}

TEST_F(CaptureFromCode, NothingToCaptureInTextMode) {
  pc::headless::Install();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pc::Screenshot(), "");
  EXPECT_FALSE(pc::StartRecording());
  EXPECT_EQ(pc::StopRecording(), "");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no screenshot: nothing to take a screenshot of in text mode"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no recording: nothing to record in text mode"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists("capture"));
}

// A recording the program leaves running is finished at the mode switch that ends it.
int RecordingLeftRunning() {
  pc::SetVideoMode(pc::kMode13h);
  std::vector<std::uint8_t> memory(64000, 3);
  pc::CopyToVideoMemory(memory.data(), memory.size());
  pc::StartRecording();
  memory[0] = 9;
  pc::CopyToVideoMemory(memory.data(), memory.size());
  pc::SetVideoMode(pc::kMode12h);
  std::vector<std::uint8_t> big(640 * 480, 1);
  pc::CopyToVideoMemory(big.data(), big.size());
  return 0;
}

TEST_F(CaptureFromCode, ModeSwitchFinishesARecording) {
  pc::headless::Install();
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(pc::Run(RecordingLeftRunning), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      said,
      "pc_capture_from_code_test: recording saved as capture/pc_capture_from_code_test-0001.gif\n");
  // Two pictures of mode 13h, 14 ms each; nothing of mode 12h.
  EXPECT_EQ(GifImages("capture/pc_capture_from_code_test-0001.gif"), std::pair(1, 3));
}

}  // namespace
