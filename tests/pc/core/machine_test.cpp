// The PC stand-in as programs see it, on the headless backend: the keyboard's two-read
// keys and typed-ahead order, scripted keys after a frame, the end of input, mode switches
// and the DAC recorded with each frame.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/settings.h"
#include "pc/shared/picture.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/core/run.h"

namespace {

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::headless::Install(); }
  static void CopyFrame(std::uint8_t fill = 0) {
    std::vector<std::uint8_t> frame(64000, fill);
    pc::CopyToVideoMemory(frame.data(), frame.size());
  }
};

TEST_F(PcTest, KeysTypedAheadAreReadInOrderWithExtendedKeysInTwoReads) {
  pc::headless::QueueKeys("ab");
  pc::headless::QueueExtendedKey(59);  // F1
  pc::headless::QueueKeys("\r");
  std::vector<int> reads;
  for (int i = 0; i < 5; ++i) reads.push_back(pc::ReadKey());
  EXPECT_EQ(reads, (std::vector<int>{'a', 'b', 0, 59, 13}));
}

TEST_F(PcTest, SecondHalfOfAnExtendedKeyCountsAsWaiting) {
  pc::SetVideoMode(pc::kMode13h);
  pc::headless::QueueExtendedKey(72);
  pc::headless::QueueKeyAfterFrame(100, 'x');  // keeps the keyboard from reading as ended
  ASSERT_TRUE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 0);
  EXPECT_TRUE(pc::KeyPressed());  // nothing new typed, but the scan code waits
  EXPECT_EQ(pc::ReadKey(), 72);
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(PcTest, ScriptedKeyWaitsOnlyOnceItsFrameHasBeenCopied) {
  pc::SetVideoMode(pc::kMode13h);
  pc::headless::QueueKeyAfterFrame(3, 'k');
  std::vector<bool> waiting;
  for (int frame = 1; frame <= 4; ++frame) {
    CopyFrame();
    waiting.push_back(pc::KeyPressed());
  }
  EXPECT_EQ(waiting, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(pc::ReadKey(), 'k');
}

TEST_F(PcTest, EndOfInputReadsAsWaitingAndStopsTheNextRead) {
  pc::headless::QueueKeys("x");
  EXPECT_EQ(pc::ReadKey(), 'x');
  EXPECT_TRUE(pc::KeyPressed());  // so a frame loop ends and the next read can say so
  try {
    pc::ReadKey();
    FAIL() << "no Stop at the end of input";
  } catch (const pc::Stop& stop) {
    EXPECT_EQ(stop.status, pc::kStatusInputEnded);
    EXPECT_FALSE(stop.message.empty());
  }
}

TEST_F(PcTest, RunTurnsStopIntoItsStatusAndOtherwiseReturnsTheBodys) {
  EXPECT_EQ(pc::Run([] { return int(pc::ReadKey()); }), pc::kStatusInputEnded);
  pc::headless::QueueKeys("\x07");
  EXPECT_EQ(pc::Run([] { return int(pc::ReadKey()); }), 7);
}

TEST_F(PcTest, ModeSwitchLoadsDefaultPaletteAndClearsVideoMemory) {
  struct Case {
    std::uint8_t mode;
    std::size_t bytes;
  };
  for (const Case c : {Case{pc::kMode13h, 64000}, Case{pc::kMode12h, 307200},
                       Case{pc::kMode13h, 64000}, Case{pc::kModeText, 0}}) {
    SCOPED_TRACE(int(c.mode));
    // Leave traces of the previous mode behind.
    pc::SetDacRegister(3, 9, 9, 9);
    const std::uint8_t ink = 7;
    if (!pc::headless::Screen().pixels.empty()) pc::WriteVideoMemory(10, &ink, 1);

    pc::SetVideoMode(c.mode);
    const pc::headless::Frame screen = pc::headless::Screen();
    EXPECT_EQ(screen.mode, c.mode);
    EXPECT_EQ(screen.pixels, std::vector<std::uint8_t>(c.bytes, 0));
    EXPECT_EQ(screen.dac, pc::DefaultPalette(c.mode));
  }
  EXPECT_EQ(pc::headless::Recorded().modes,
            (std::vector<std::uint8_t>{pc::kMode13h, pc::kMode12h, pc::kMode13h, pc::kModeText}));
}

TEST(DefaultPalette, TextColoursThenAGreyRampInMode13h) {
  const pc::Palette p13 = pc::DefaultPalette(pc::kMode13h);
  EXPECT_EQ(p13[0], (pc::Rgb{0, 0, 0}));
  EXPECT_EQ(p13[1], (pc::Rgb{0, 0, 170}));
  EXPECT_EQ(p13[6], (pc::Rgb{170, 85, 0}));  // brown, not dark yellow
  EXPECT_EQ(p13[15], (pc::Rgb{255, 255, 255}));
  EXPECT_EQ(p13[16], (pc::Rgb{0, 0, 0}));
  EXPECT_EQ(p13[255], (pc::Rgb{255, 255, 255}));
  for (int i = 17; i < 256; ++i) EXPECT_GT(p13[i].r, p13[i - 1].r) << i;
  const pc::Palette p12 = pc::DefaultPalette(pc::kMode12h);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p12[i], p13[i]) << i;
}

TEST_F(PcTest, EachFrameIsRecordedWithTheDacInForceWhenItWasCopied) {
  pc::SetVideoMode(pc::kMode13h);
  pc::SetDacRegister(5, 1, 2, 3);
  CopyFrame(5);
  pc::SetDacRegister(5, 4, 5, 6);
  CopyFrame(5);
  const auto& frames = pc::headless::Recorded().frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].dac[5], (pc::Rgb{1, 2, 3}));
  EXPECT_EQ(frames[1].dac[5], (pc::Rgb{4, 5, 6}));
  EXPECT_EQ(frames[1].pixels, std::vector<std::uint8_t>(64000, 5));
}

TEST_F(PcTest, EveryChangeOfTheMachineMovesItsVersionOn) {
  // The window redraws only when the version moved; a change it missed would stay unseen.
  pc::SetVideoMode(pc::kMode13h);
  static const std::uint8_t b = 1;
  const std::vector<std::pair<const char*, void (*)()>> changes = {
      {"mode", [] { pc::SetVideoMode(pc::kMode13h); }},
      {"dac", [] { pc::SetDacRegister(0, 1, 1, 1); }},
      {"copy", [] { CopyFrame(); }},
      {"write", [] { pc::WriteVideoMemory(0, &b, 1); }},
  };
  for (const auto& [what, change] : changes) {
    const std::uint64_t before = pc::Machine().version;
    change();
    EXPECT_NE(pc::Machine().version, before) << what;
  }
}

TEST_F(PcTest, RandomStaysInRangeAndRepeatsForTheSameSeed) {
  pc::headless::Install({.seed = 42});
  pc::Randomize();
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int r = pc::Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    first.push_back(r);
  }
  EXPECT_EQ(pc::Random(0), 0);
  EXPECT_EQ(pc::Random(-5), 0);
  pc::headless::Install({.seed = 42});
  pc::Randomize();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(pc::Random(7), first[std::size_t(i)]);
}

// Calls a program must not make are checked in every build: each ends the run through
// pc::Run with a line that names the call, and the machine is left as it was.
TEST_F(PcTest, CallsOutsideTheMachineEndTheRunWithAMessageInEveryBuild) {
  struct Case {
    const char* what;
    void (*call)();
    const char* names;  // in the message
  };
  static std::vector<std::uint8_t> frame(64000, 7);
  const Case cases[] = {
      {"a frame copied in text mode", [] { pc::CopyToVideoMemory(frame.data(), frame.size()); },
       "text mode"},
      {"a frame larger than mode 13h's memory",
       [] {
         pc::SetVideoMode(pc::kMode13h);
         std::vector<std::uint8_t> big(64001, 1);
         pc::CopyToVideoMemory(big.data(), big.size());
       },
       "CopyToVideoMemory"},
      {"no source",
       [] {
         pc::SetVideoMode(pc::kMode13h);
         pc::CopyToVideoMemory(nullptr, 10);
       },
       "no source"},
      {"a write past the end",
       [] {
         pc::SetVideoMode(pc::kMode13h);
         pc::WriteVideoMemory(63999, frame.data(), 2);
       },
       "WriteVideoMemory"},
      {"a read in text mode", [] { pc::ReadVideoMemory(0); }, "ReadVideoMemory"},
      {"an unknown video mode", [] { pc::SetVideoMode(0x42); }, "42h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::headless::Install();
    static void (*call)();
    call = c.call;
    testing::internal::CaptureStderr();
    const int status = pc::Run([] {
      call();
      return 0;
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, pc::kStatusMisuse);
    EXPECT_NE(err.find(c.names), std::string::npos) << err;
    EXPECT_EQ(err.rfind("pc: ", 0), 0u) << err;
  }
  // Nothing was stored by the refused calls.
  pc::headless::Install();
  pc::SetVideoMode(pc::kMode13h);
  EXPECT_EQ(pc::ReadVideoMemory(63999), 0);
  EXPECT_EQ(pc::ReadVideoMemory(0), 0);
}

// A headless backend made but never installed (or already replaced) is not the one the
// script goes to: the keys go to the installed one, and nothing reaches freed memory.
TEST_F(PcTest, ScriptedKeysGoToTheInstalledHeadlessBackendOnly) {
  { auto unused = pc::headless::MakeBackend(); }
  pc::headless::QueueKeys("x");
  EXPECT_EQ(pc::ReadKey(), 'x');
  pc::InstallBackend(pc::headless::MakeBackend());
  pc::headless::QueueKeys("y");  // the newly installed one
  EXPECT_EQ(pc::ReadKey(), 'y');
  EXPECT_EQ(pc::headless::Recorded().keys_read, 1u);
}

}  // namespace

// A step done with stops held is done whole: what would end the run meanwhile, even a
// second Ctrl-C or a signal that ends the process from its handler, waits for its end.
void (*g_during_hold)();

[[noreturn]] void RunAHeldStep() {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  pc::headless::Install();
  pc::Run([] {
    pc::HoldStops();
    g_during_hold();
    const char done[] = "the held step is done\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, done, sizeof done - 1);
    pc::ReleaseStops();
    return 0;
  });
  std::_Exit(0);
}

TEST(HeldStops, WhatEndsTheRunMeanwhileWaitsForTheStepsEnd) {
  struct Case {
    const char* name;
    void (*signal)();
    int ends_by;
  };
  // clang-format off
  const Case cases[] = {
      {"two Ctrl-C typed into a window", [] { pc::RaiseInterrupt(); pc::RaiseInterrupt(); },
       SIGINT},
      {"SIGTERM, then SIGQUIT", [] { raise(SIGTERM); raise(SIGQUIT); }, SIGQUIT},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_during_hold = c.signal;
    EXPECT_EXIT(RunAHeldStep(), testing::KilledBySignal(c.ends_by), "the held step is done");
  }
}
