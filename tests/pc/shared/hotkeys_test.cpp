// The display's own keys: which keys are the display's and which the program's, and the
// speed, fast-forward and pause they keep for the program's thread.
#include <gtest/gtest.h>

#include <chrono>

#include "pc/core/settings.h"
#include "pc/shared/hotkeys.h"

namespace {

using namespace std::chrono_literals;

// A key pressed without modifiers stays with the program: bare Enter, F5, F11, F12 and Pause all
// give kNone. The modifiers must match as a set, so Alt+Enter is kFullscreen but Ctrl+Alt+Enter is
// kNone.
TEST(Hotkeys, TheDisplaysKeysAndThoseLeftToTheProgram) {
  using pc::hotkeys::Action;
  using pc::hotkeys::Trigger;
  struct Case {
    Trigger key;
    bool ctrl, alt, shift;
    Action want;
  };
  for (const Case& c : {
           Case{Trigger::kEnter, false, true, false, Action::kFullscreen},
           Case{Trigger::kEnter, false, false, false, Action::kNone},
           Case{Trigger::kEnter, true, true, false, Action::kNone},
           Case{Trigger::kF5, true, false, false, Action::kScreenshot},
           Case{Trigger::kF5, true, false, true, Action::kRecord},
           Case{Trigger::kF5, true, true, false, Action::kRecord},
           Case{Trigger::kF5, false, false, false, Action::kNone},
           Case{Trigger::kF5, false, true, false, Action::kNone},
           Case{Trigger::kF11, true, false, false, Action::kSlower},
           Case{Trigger::kF11, false, false, false, Action::kNone},
           Case{Trigger::kF12, true, false, false, Action::kFaster},
           Case{Trigger::kF12, false, true, false, Action::kFastForward},
           Case{Trigger::kF12, false, false, false, Action::kNone},
           Case{Trigger::kF12, false, false, true, Action::kNone},
           Case{Trigger::kPause, false, true, false, Action::kPause},
           Case{Trigger::kPause, false, false, false, Action::kNone},
           Case{Trigger::kOther, true, true, true, Action::kNone},
       }) {
    EXPECT_EQ(pc::hotkeys::Decide(c.key, {c.ctrl, c.alt, c.shift}), c.want)
        << int(c.key) << " ctrl " << c.ctrl << " alt " << c.alt << " shift " << c.shift;
  }
}

// One Controls object is carried through the whole test, so each expectation depends on the
// actions applied before it.
TEST(Hotkeys, ControlsKeepSpeedFastForwardAndPauseForTheProgramsThread) {
  using pc::hotkeys::Action;
  pc::hotkeys::Controls c(100);
  EXPECT_EQ(pc::hotkeys::Title("prog", c, false), "prog - 100%");
  c.Apply(Action::kFaster);
  c.Apply(Action::kFastForward);
  // Fast-forward overrides the effective speed but leaves the chosen one alone: Speed() still
  // gives the 150 that kFaster reached from 100, and EndFastForward() falls back to it.
  EXPECT_EQ(c.EffectiveSpeed(), pc::speed::kHostSpeed);
  EXPECT_EQ(c.Speed(), 150);
  EXPECT_TRUE(pc::hotkeys::EndsFastForward(pc::hotkeys::Trigger::kAlt));
  c.EndFastForward();
  EXPECT_EQ(c.EffectiveSpeed(), 150);
  EXPECT_FALSE(c.Apply(Action::kScreenshot));  // the backend's own

  c.Apply(Action::kPause);
  EXPECT_EQ(pc::hotkeys::Title("prog", c, true, "screenshot saved"),
            "prog - 150% - paused - REC - screenshot saved");
  // True means the pause still held when the wait ran out.
  EXPECT_TRUE(c.WaitWhilePaused(1));
  // The second kPause lifts the pause from another thread. The lambda holds c by reference, so the
  // thread is joined before c goes away.
  std::thread keys([&] {
    std::this_thread::sleep_for(20ms);
    c.Apply(Action::kPause);
  });
  // Only a false return, meaning no longer paused, ends this loop.
  while (c.WaitWhilePaused(5000)) {}
  keys.join();
  EXPECT_FALSE(c.Paused());
}

}  // namespace
