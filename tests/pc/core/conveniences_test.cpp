// What the platform offers programs beyond the old machine's calls: the named keys, the
// clock, pc::Run with any callable, and the DAC set and read in blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/shared/keymap.h"
#include "pc/tty/tty.h"

namespace {

namespace key = pc::key;
using pc::keymap::Named;

void CopyFrames(int n, std::size_t bytes = 64000) {
  const std::vector<std::uint8_t> frame(bytes, 1);
  for (int i = 0; i < n; ++i) pc::CopyToVideoMemory(frame.data(), frame.size());
}

// The names give the numbers the README lists, and every display delivers them: the
// window and the page through the key map, the terminal through its escape sequences.
TEST(NamedKeys, AreWhatEachDisplayDeliversForThatKey) {
  struct Case {
    Named named;
    std::uint8_t constant;
    int documented;
    const char* sequence;  // what a terminal sends
  };
  const Case cases[] = {
      {Named::kUp, key::kUp, 72, "\x1b[A"},        {Named::kDown, key::kDown, 80, "\x1b[B"},
      {Named::kLeft, key::kLeft, 75, "\x1b[D"},    {Named::kRight, key::kRight, 77, "\x1b[C"},
      {Named::kHome, key::kHome, 71, "\x1b[H"},    {Named::kEnd, key::kEnd, 79, "\x1b[F"},
      {Named::kPageUp, key::kPgUp, 73, "\x1b[5~"}, {Named::kPageDown, key::kPgDn, 81, "\x1b[6~"},
      {Named::kInsert, key::kIns, 82, "\x1b[2~"},  {Named::kDelete, key::kDel, 83, "\x1b[3~"},
      {Named::kF1, key::kF1, 59, "\x1bOP"},        {Named::kF10, key::kF10, 68, "\x1b[21~"},
      {Named::kF11, key::kF11, 133, "\x1b[23~"},   {Named::kF12, key::kF12, 134, "\x1b[24~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documented);
    EXPECT_EQ(c.constant, c.documented);
    const pc::Key k = pc::keymap::ToPc(c.named);
    EXPECT_EQ(k.ascii, key::kExtended);
    EXPECT_EQ(k.scan, c.constant);
    const auto t = pc::tty::KeyFromEscapeSequence(c.sequence);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->ascii, key::kExtended);
    EXPECT_EQ(t->scan, c.constant);
  }
  const std::pair<Named, std::uint8_t> one_read[] = {{Named::kEnter, key::kEnter},
                                                     {Named::kEscape, key::kEsc},
                                                     {Named::kBackspace, key::kBackspace},
                                                     {Named::kTab, key::kTab}};
  for (const auto& [named, code] : one_read) {
    EXPECT_EQ(pc::keymap::ToPc(named).ascii, code);
    EXPECT_EQ(pc::keymap::ToPc(named).scan, 0);
  }
  EXPECT_EQ(key::kEnter, 13);
  EXPECT_EQ(key::kEsc, 27);
  EXPECT_EQ(key::kBackspace, 8);
  EXPECT_EQ(key::kTab, 9);
}

// Headless, the clock is the period time of the frames copied: exact, and from zero at
// each Install.
TEST(Clock, HeadlessCountsThePeriodTimeOfTheFramesCopied) {
  struct Case {
    int frames;
    std::size_t bytes;
    std::int64_t ms;
    std::int64_t ticks;
  };
  const Case cases[] = {
      {0, 64000, 0, 0},          {3, 64000, 42, 0},  {4, 64000, 56, 1}, {72, 64000, 1008, 18},
      {1000, 64000, 14000, 254}, {10, 32000, 70, 1}, {10, 320, 0, 0},  // 14 ms / 200 a copy: 0.7 ms
                                                                       // in all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " copies of " + std::to_string(c.bytes));
    pc::headless::Install();
    pc::SetVideoMode(pc::kMode13h);
    CopyFrames(c.frames, c.bytes);
    EXPECT_EQ(pc::Milliseconds(), c.ms);
    EXPECT_EQ(pc::Ticks(), c.ticks);
  }
}

TEST(Clock, HeadlessWaitOnTheClockWithoutFramesEnds) {
  pc::headless::Install();
  pc::SetVideoMode(pc::kMode13h);
  CopyFrames(1);  // 14 ms
  int reads = 0;
  while (pc::Milliseconds() < 50) ++reads;
  // 100 reads free, then 1 ms a read: 14 ms + 36 ms.
  EXPECT_EQ(reads, 100 + 36);
  // The wait was time: the next frame's copy starts from there.
  CopyFrames(1);
  EXPECT_EQ(pc::Milliseconds(), 64);
  // Reads between frames are free: a frame loop's clock stays exact.
  for (int i = 0; i < 10; ++i) {
    CopyFrames(1);
    for (int r = 0; r < 50; ++r) (void)pc::Ticks();
  }
  EXPECT_EQ(pc::Milliseconds(), 64 + 140);
}

// A backend whose clock says what the test tells it.
class FixedClock final : public pc::Backend {
 public:
  explicit FixedClock(std::chrono::nanoseconds* t) : t_(t) {}
  void ModeSet(std::uint8_t) override {}
  void FrameCopied(std::size_t) override {}
  bool KeyWaiting() override { return true; }
  pc::Key WaitKey() override { throw pc::Stop{pc::kStatusInputEnded, ""}; }
  void WriteLine(std::string_view) override {}
  std::uint32_t TimeOfDaySeed() override { return 0; }
  std::chrono::nanoseconds SinceStart() override { return *t_; }

 private:
  std::chrono::nanoseconds* t_;
};

TEST(Clock, TicksAreWholeTicksOf1193182Over65536HzForAnyTime) {
  std::chrono::nanoseconds t{};
  pc::InstallBackend(std::make_unique<FixedClock>(&t));
  using std::chrono::microseconds;
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0},
      {54'925, 0},  // a tick is 54925.4 us
      {54'926, 1},
      {1'000'000, 18},
      {3'600'000'000, 65'543},                  // an hour
      {86'400'000'000, 1'573'042},              // a day (the BIOS's counter went round at 1573040)
      {1'000'000'000'012'345, 18'206'512'451},  // 31 years: no overflow
  };
  for (const auto& [us, ticks] : cases) {
    t = microseconds(us);
    EXPECT_EQ(pc::Ticks(), ticks) << us << " us";
    EXPECT_EQ(pc::Milliseconds(), us / 1000) << us << " us";
  }
  pc::headless::Install();
}

TEST(Clock, OnARealMachineItIsTheWallClock) {
  pc::InstallBackend(pc::MakeNoDisplayBackend(""));
  const std::int64_t before = pc::Milliseconds();
  const std::int64_t ticks = pc::Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_GE(pc::Milliseconds() - before, 120);
  EXPECT_GE(pc::Ticks() - ticks, 2);  // 120 ms is at least two whole ticks of 54.9 ms
  pc::headless::Install();
}

int g_plain_calls = 0;
void ReturnsNothing() { ++g_plain_calls; }
long ReturnsLong() { return 9; }

TEST(Run, TakesAnyCallableAndCountsNothingReturnedAsZero) {
  pc::headless::Install();
  int calls = 0;
  EXPECT_EQ(pc::Run([&calls] { return ++calls + 40; }), 41);
  EXPECT_EQ(pc::Run([&calls] { ++calls; }), 0);
  // A function object is called in place, not a copy: its state is the caller's after.
  struct Counter {
    int n = 0;
    int operator()() { return ++n; }
  } counter;
  EXPECT_EQ(pc::Run(counter), 1);
  EXPECT_EQ(pc::Run(counter), 2);
  EXPECT_EQ(counter.n, 2);
  const std::function<int()> f = [&] { return calls * 10; };
  EXPECT_EQ(pc::Run(f), 20);
  // Functions of other types than int().
  EXPECT_EQ(pc::Run(ReturnsNothing), 0);
  EXPECT_EQ(g_plain_calls, 1);
  EXPECT_EQ(pc::Run(ReturnsLong), 9);
  // The platform's stop and a nested run end as with a plain function.
  pc::headless::QueueKeys("a");
  EXPECT_EQ(pc::Run([&] {
              const int inner = pc::Run([&] { return calls + int(pc::ReadKey()); });
              EXPECT_EQ(inner, 2 + 'a');
              pc::ReadKey();  // input has ended
              return 0;
            }),
            pc::kStatusInputEnded);
}

TEST(Dac, ABlockOfRegistersIsSetInOneCallAndReadBack) {
  pc::headless::Install();
  pc::SetVideoMode(pc::kMode13h);
  const pc::Palette before = pc::headless::Screen().dac;
  std::vector<pc::Rgb> ramp;
  for (int i = 0; i < 40; ++i) ramp.push_back({std::uint8_t(i * 6), 0, std::uint8_t(255 - i * 6)});
  pc::SetDacRegisters(216, ramp);
  CopyFrames(1);
  const pc::Palette& shown = pc::headless::Recorded().frames.back().dac;
  for (int r = 0; r < 256; ++r) {
    const pc::Rgb want = r >= 216 ? ramp[std::size_t(r - 216)] : before[std::size_t(r)];
    EXPECT_EQ(shown[std::size_t(r)], want) << "register " << r;
    EXPECT_EQ(pc::DacRegister(std::uint8_t(r)), want) << "register " << r;
  }
  pc::SetDacRegisters(0, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(pc::DacRegister(1), (pc::Rgb{4, 5, 6}));
  pc::SetDacRegisters(255, {});  // nothing, at the last register
  const pc::Palette all{};
  pc::SetDacRegisters(0, all);  // all 256
  EXPECT_EQ(pc::DacRegister(255), (pc::Rgb{0, 0, 0}));
}

TEST(Dac, ABlockPastTheLastRegisterIsAProgrammingError) {
  pc::headless::Install();
  pc::SetVideoMode(pc::kMode13h);
  const std::vector<pc::Rgb> seven(7, pc::Rgb{255, 255, 255});
  try {
    pc::SetDacRegisters(250, seven);
    FAIL() << "no stop";
  } catch (const pc::Stop& stop) {
    EXPECT_EQ(stop.status, pc::kStatusMisuse);
    EXPECT_EQ(stop.message,
              "pc: SetDacRegisters: 7 registers from register 250 go past register 255");
  }
  EXPECT_EQ(pc::DacRegister(250), pc::DefaultPalette(pc::kMode13h)[250]);  // nothing set
}

}  // namespace
