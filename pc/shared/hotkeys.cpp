// hotkeys.cpp - the display's own keys; see hotkeys.h.
#include "pc/shared/hotkeys.h"

#include <chrono>

#include "pc/core/settings.h"

namespace pc::hotkeys {

// Maps a key press with its modifiers to an action, and keeps the speed, fast-forward and pause
// that some of those actions change. Decide holds no state; its answer goes either to the backend,
// when IsDisplays says so, or to Controls::Apply. The state is atomic, so one thread can set it
// while another reads it through EffectiveSpeed and WaitWhilePaused. Changes to it end in Changed,
// whose count tells a display to build its Title again.
Action Decide(Trigger key, Mods m) {
  switch (key) {
    case Trigger::kEnter: return m.alt && !m.ctrl ? Action::kFullscreen : Action::kNone;
    case Trigger::kF5:
      if (!m.ctrl) return Action::kNone;
      // Desktops that keep Ctrl+Alt+F-keys for switching consoles never pass that one on,
      // so Ctrl+Shift+F5 records too.
      return m.shift || m.alt ? Action::kRecord : Action::kScreenshot;
    case Trigger::kF11: return m.ctrl && !m.alt ? Action::kSlower : Action::kNone;
    case Trigger::kF12:
      if (m.ctrl && !m.alt) return Action::kFaster;
      return m.alt && !m.ctrl ? Action::kFastForward : Action::kNone;
    case Trigger::kPause: return m.alt ? Action::kPause : Action::kNone;
    default: return Action::kNone;
  }
}

bool EndsFastForward(Trigger released) {
  return released == Trigger::kF12 || released == Trigger::kAlt;
}

bool IsDisplays(Action a) {
  return a == Action::kFullscreen || a == Action::kScreenshot || a == Action::kRecord;
}

// False means nothing changed here and the version stayed put. kPause toggles: a second one goes
// through Resume, which wakes the waiting thread and counts the change itself, hence the early
// return.
bool Controls::Apply(Action a) {
  switch (a) {
    case Action::kSlower: speed_ = speed::Slower(speed_); break;
    case Action::kFaster: speed_ = speed::Faster(speed_); break;
    case Action::kFastForward: fast_forward_ = true; break;
    case Action::kPause:
      if (paused_) {
        Resume();
        return true;
      }
      paused_ = true;
      break;
    default: return false;
  }
  Changed();
  return true;
}

void Controls::EndFastForward() {
  // The exchange lets only the call that clears the flag count a change, so releasing F12 and then
  // Alt bumps the version once.
  if (fast_forward_.exchange(false)) Changed();
}

int Controls::EffectiveSpeed() const { return fast_forward_ ? speed::kHostSpeed : int(speed_); }

void Controls::Resume() {
  {
    // Cleared under the mutex so that a waiter cannot test paused_, miss the notification and then
    // sleep out its whole timeout.
    std::lock_guard lock(mutex_);
    if (!paused_.exchange(false)) return;
  }
  resumed_.notify_all();
  Changed();
}

bool Controls::WaitWhilePaused(int timeout_ms) {
  std::unique_lock lock(mutex_);
  resumed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !paused_; });
  return paused_;
}

void Controls::Changed() { ++version_; }

std::string Title(std::string_view program, const Controls& controls, bool recording,
                  std::string_view note) {
  std::string t(program);
  t += " - ";
  t += speed::Name(controls.EffectiveSpeed());
  if (controls.Paused()) t += " - paused";
  if (recording) t += " - REC";
  if (!note.empty()) {
    t += " - ";
    t += note;
  }
  return t;
}

}  // namespace pc::hotkeys
