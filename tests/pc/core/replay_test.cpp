// Recording a run and replaying it, on the headless machine: the replay feeds the recorded
// keys at the recorded points (not the display's), gives the recorded seed, and checks
// every frame; files that cannot be replayed are refused with a reason, before anything
// runs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/replay.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "tests/scratch_dir.h"

namespace {

namespace replay = pc::replay;

// A small program of the kind the toolkit runs: a banner read in text mode, then scenes
// that animate until a key waits (random pixels, a palette change), each key consumed.
int Scenes() {
  pc::Randomize();
  pc::WriteLine("banner");
  pc::ReadKey();
  pc::SetVideoMode(pc::kMode13h);
  std::vector<std::uint8_t> memory(64000, 0);
  for (int scene = 0; scene < 3; ++scene) {
    int n = 0;
    do {
      memory[std::size_t(pc::Random(64000))] = std::uint8_t(16 + scene * 40 + n++ % 40);
      pc::SetDacRegister(std::uint8_t(n), std::uint8_t(scene), 0, 0);
      pc::CopyToVideoMemory(memory.data(), memory.size());
    } while (!pc::KeyPressed());
    pc::ReadKey();
  }
  pc::SetVideoMode(pc::kModeText);
  pc::WriteLine("the end");
  return 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Ending {
  int status;
  std::string message;  // standard error
};

// Runs `body` as pc::Run does, on a fresh headless machine whose own keys are `keys`
// (ignored by a replay), in the session `start` begins.
Ending RunWith(
    const std::function<void()>& start, int (*body)(), const std::function<void()>& keys = [] {}) {
  pc::headless::Install();
  keys();
  ::testing::internal::CaptureStderr();
  int status;
  try {
    start();
    status = pc::Run(body);
  } catch (const pc::Stop& stop) {
    std::fprintf(stderr, "%s\n", stop.message.c_str());
    status = stop.status;
  }
  replay::FinishSession();
  return {status, ::testing::internal::GetCapturedStderr()};
}

void ScenesKeys() {
  pc::headless::QueueKeys("a");
  pc::headless::QueueKeyAfterFrame(5, 'b');
  pc::headless::QueueKeyAfterFrame(9, 0, 72);  // an arrow: two reads, ends two scenes
  pc::headless::QueueKeyAfterFrame(30, 'q');   // never read: the run ends first
}

class ReplayTest : public ::testing::Test {
 protected:
  // Records Scenes into run.replay and keeps what the headless machine saw.
  void Record(int (*body)() = Scenes, const std::function<void()>& keys = ScenesKeys) {
    recorded_ = RunWith([] { replay::StartRecording("run.replay", "scenes"); }, body, keys);
    events_ = pc::headless::Recorded().events;
    text_ = ReadText("run.replay");
  }
  Ending Replay(int (*body)() = Scenes) {
    return RunWith([] { replay::StartReplay("run.replay", "scenes"); }, body);
  }
  testing_dirs::ScratchDir scratch_;
  Ending recorded_{};
  std::vector<std::string> events_;
  std::string text_;
};

TEST_F(ReplayTest, ReplayDoesWhatTheRecordedRunDidWithKeysFromTheFile) {
  Record();
  ASSERT_EQ(recorded_.status, 0) << recorded_.message;
  EXPECT_NE(text_.find("\nend return\n"), std::string::npos);
  const Ending replayed = Replay();
  EXPECT_EQ(replayed.status, 0) << replayed.message;
  EXPECT_EQ(replayed.message, "");
  // The headless machine had no keys of its own this time: every key, every frame and the
  // scenes' lengths came out as recorded.
  EXPECT_EQ(pc::headless::Recorded().events, events_);
  EXPECT_GE(pc::headless::Recorded().frame_count, 9u);
}

TEST_F(ReplayTest, ReplayGivesTheRecordedSeedNotTheClock) {
  Record();
  // Another seed on the replaying machine changes nothing.
  const Ending replayed = RunWith([] { replay::StartReplay("run.replay", "scenes"); }, Scenes,
                                  [] { pc::headless::Install(pc::headless::Options{.seed = 99}); });
  EXPECT_EQ(replayed.status, 0) << replayed.message;
  EXPECT_EQ(pc::headless::Recorded().events, events_);
}

TEST_F(ReplayTest, FrameHashIsFnv1aOfModeMemoryAndDac) {
  // The published FNV-1a vectors, so the files stay readable by other tools.
  EXPECT_EQ(replay::Hash("", 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(replay::Hash("a", 1), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(replay::Hash("foobar", 6), 0x85944171f73967e8ull);
  const std::vector<std::uint8_t> memory(64000, 7);
  pc::Palette dac = pc::DefaultPalette(pc::kMode13h);
  const std::uint64_t h = replay::FrameHash(pc::kMode13h, memory, dac);
  dac[255].b ^= 1;  // the DAC in force is part of what was shown
  EXPECT_NE(replay::FrameHash(pc::kMode13h, memory, dac), h);
  EXPECT_NE(replay::FrameHash(pc::kMode12h, memory, pc::DefaultPalette(pc::kMode13h)), h);
}

TEST_F(ReplayTest, RecordingNeverReplacesAFile) {
  WriteText("run.replay", "mine\n");
  Record();
  EXPECT_EQ(recorded_.status, replay::kStatusBadReplay);
  EXPECT_NE(recorded_.message.find("cannot record into run.replay: the file exists"),
            std::string::npos)
      << recorded_.message;
  EXPECT_EQ(ReadText("run.replay"), "mine\n");
  EXPECT_TRUE(pc::headless::Recorded().events.empty());  // nothing ran
}

// A run that the platform stopped (input ended here) replays to the point where it ended,
// and the replay says so.
TEST_F(ReplayTest, RunStoppedWhileRecordingReplaysToWhereItEnded) {
  Record(Scenes, [] {
    pc::headless::QueueKeys("a");
    pc::headless::QueueKeyAfterFrame(4, 'b');
  });
  ASSERT_EQ(recorded_.status, pc::kStatusInputEnded);
  EXPECT_NE(text_.find("\nend stop 3 0 keyboard input ended\n"), std::string::npos) << text_;
  const Ending replayed = Replay();
  EXPECT_EQ(replayed.status, 0);
  EXPECT_NE(replayed.message.find("the recorded run ended here (keyboard input ended), after " +
                                  std::to_string(pc::headless::Recorded().frame_count) +
                                  " frames, all as recorded"),
            std::string::npos)
      << replayed.message;
  std::vector<std::string> events = pc::headless::Recorded().events;
  EXPECT_EQ(events, std::vector<std::string>(events_.begin(), events_.end() - 1))
      << "all but the recorded run's \"end of input\"";
}

// ---- Runs that go another way than the recorded one ----

int ScenesThenMore() {
  Scenes();
  pc::WriteLine("one more line");
  return 0;
}
int ScenesCutShort() {
  pc::Randomize();
  pc::WriteLine("banner");
  pc::ReadKey();
  return 0;
}
int ScenesInMode12h() {
  pc::Randomize();
  pc::WriteLine("banner");
  pc::ReadKey();
  pc::SetVideoMode(pc::kMode12h);
  return 0;
}

TEST_F(ReplayTest, RunThatGoesAnotherWayEndsWithTheFirstDifference) {
  Record();
  ASSERT_EQ(recorded_.status, 0);
  const struct {
    const char* name;
    int (*body)();
    std::string message;
  } cases[] = {
      {"more", ScenesThenMore,
       "differs after frame " + std::to_string(pc::headless::Recorded().frame_count) +
           ": the recorded run ended there, this run wrote a line"},
      {"short", ScenesCutShort,
       "differs after frame 0: this run ended there, the recorded run switched to mode 13h"},
      {"mode", ScenesInMode12h,
       "differs after frame 0: the recorded run switched to mode 13h, this run to mode 12h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ending replayed = Replay(c.body);
    EXPECT_EQ(replayed.status, replay::kStatusDiffers);
    EXPECT_EQ(replayed.message, "replay_test: replay run.replay: " + c.message + "\n");
  }
}

TEST_F(ReplayTest, FrameThatDiffersEndsTheRunNamingItAndBothHashes) {
  Record();
  const std::size_t at = text_.find("\nframe 4 ");
  ASSERT_NE(at, std::string::npos);
  const std::string recorded = text_.substr(at + 9, 16);
  std::string changed = text_;
  changed.replace(at + 9, 16, "0123456789abcdef");
  std::filesystem::remove("run.replay");
  WriteText("run.replay", changed);
  const Ending replayed = Replay();
  EXPECT_EQ(replayed.status, replay::kStatusDiffers);
  EXPECT_EQ(replayed.message,
            "replay_test: replay run.replay: differs at frame 4: recorded "
            "0123456789abcdef, this run " +
                recorded + "\n");
  EXPECT_EQ(pc::headless::Recorded().frame_count, 3u);  // the frame that differs is not shown
}

// ---- Files that cannot be replayed ----

std::string Refusal(const std::string& text) {
  std::string error;
  return replay::Parse(text, error) ? "" : error;
}

TEST_F(ReplayTest, EveryCutShortFileIsRefusedAsTruncated) {
  Record();
  ASSERT_EQ(Refusal(text_), "");
  for (std::size_t n = 0; n < text_.size(); ++n) {
    const std::string why = Refusal(text_.substr(0, n));
    ASSERT_TRUE(why.find("truncated") != std::string::npos ||
                (n == 0 && why == "the file is empty"))
        << n << " bytes: " << why;
  }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(ReplayTest, FilesThatCannotBeReplayedAreRefusedWithTheReason) {
  Record();
  const std::size_t key = text_.find("\nframe 3 ");
  ASSERT_NE(key, std::string::npos) << text_;
  const struct {
    const char* name;
    std::string text;
    std::string why;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"magic", Replace(text_, "pcsim-replay 1", "pcsim-replay1"), "not a replay file"},
      {"another file", "P6\n320 200\n255\n", "not a replay file"},
      {"format", Replace(text_, "pcsim-replay 1", "pcsim-replay 2"),
       "replay format 2; this build reads format 1"},
      {"program", Replace(text_, "program scenes", "program fontsnatch"),
       "it is a replay of fontsnatch, not of scenes"},
      {"version", Replace(text_, "version 1.0", "version 0.9"),
       "it was recorded with version 0.9; this is version 1.0"},
      {"font", Replace(text_, "font none", "font 0123456789abcdef"),
       "it was recorded with another font (0123456789abcdef); here font.dat is missing"},
      {"key before the previous", Replace(text_, "seen 9 0\nkey 9 0 ", "seen 3 0\nkey 3 0 "),
       "a key at frame 3 before the previous key's frame 5"},
      {"key seen, another read", Replace(text_, "\nkey 9 0 ", "\nkey 9 1 "),
       "a key seen at frame 9 was not read next"},
      {"key before its frame", Replace(text_, "\nkey 5 ", "\nkey 55 "),
       "a key at frame 55 after only 5 frames"},
      {"frame skipped", Replace(text_, "\nframe 3 ", "\nframe 4 "),
       "frame 4 where frame 3 comes next"},
      {"hash", Replace(text_, "\nframe 2 ", "\nframe 2 x"), "a frame hash is 16 hex digits"},
      {"event", Replace(text_, "\nframe 2 ", "\nframes 2 "), "not an event"},
      {"after the end", text_ + "frame 99 0000000000000000\n", "more after the end line"},
      {"end", Replace(text_, "\nend return\n", "\nend well\n"), "an end is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("run.replay");
    WriteText("run.replay", c.text);
    const Ending replayed = Replay();
    EXPECT_EQ(replayed.status, replay::kStatusBadReplay);
    EXPECT_EQ(replayed.message.rfind("replay_test: cannot replay run.replay: ", 0), 0u)
        << replayed.message;
    EXPECT_NE(replayed.message.find(c.why), std::string::npos) << replayed.message;
    EXPECT_TRUE(pc::headless::Recorded().events.empty()) << "nothing ran";
  }
  // A refusal names the line.
  const std::size_t line =
      std::size_t(std::count(text_.begin(), text_.begin() + long(key) + 1, '\n')) + 1;
  EXPECT_EQ(Refusal(Replace(text_, "\nframe 3 ", "\nframe 4 ")),
            "line " + std::to_string(line) + ": frame 4 where frame 3 comes next");
}

TEST_F(ReplayTest, ReplayOfAnotherFontIsRefused) {
  Record();
  WriteText("font.dat", std::string(32768, '\1'));
  const Ending replayed = Replay();
  EXPECT_EQ(replayed.status, replay::kStatusBadReplay);
  EXPECT_NE(replayed.message.find("it was recorded with no font.dat; here font.dat is " +
                                  replay::FontHash()),
            std::string::npos)
      << replayed.message;
}

}  // namespace
