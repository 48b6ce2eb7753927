// hotkeys.h - the display's own keys, decided once for every backend that has key
// events: the keys people's hands know from the displays VGA-era programs run in today.
//
//   Alt+Enter                      fullscreen and back
//   Ctrl+F5                        screenshot
//   Ctrl+Shift+F5 (or Ctrl+Alt+F5) start / stop recording
//   Ctrl+F11, Ctrl+F12             slower, faster (pc::speed steps)
//   Alt+F12, held                  host speed until released
//   Alt+Pause                      pause at the next copy to video memory / resume
//
// These keys never reach the program; the program's own keys (F5, F11, F12 without these
// modifiers) stay as they are. A backend turns its events into a hotkeys::Trigger and
// modifiers, asks Decide, and, when the answer is an action, carries out the part that is
// its own (fullscreen, screenshot, recording); Controls keeps the rest (speed, pause),
// shared between the thread that takes the keys and the program's thread. A backend that
// cannot do an action says so once and goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace pc::hotkeys {

// The keys that take part in a display's own keys (what a backend's key translation
// answers; not the key the program reads, pc::Key).
enum class Trigger : std::uint8_t { kEnter, kF5, kF11, kF12, kPause, kAlt, kOther };
struct Mods {
  bool ctrl = false, alt = false, shift = false;
};
// clang-format off
enum class Action : std::uint8_t {
  kNone,  // not the display's: the key goes to the program
  kFullscreen, kScreenshot, kRecord, kSlower, kFaster, kFastForward, kPause,
};
// clang-format on

// What a key pressed with these modifiers asks of the display.
Action Decide(Trigger key, Mods mods);
// Whether releasing this key ends a fast-forward (F12 or Alt let go).
bool EndsFastForward(Trigger released);
// Which actions a backend carries out itself (the others are Controls').
bool IsDisplays(Action a);

// Speed and pause, as the keys leave them.
class Controls {
 public:
  explicit Controls(int start_percent) : speed_(start_percent) {}
  // Carries out kSlower, kFaster, kFastForward and kPause; false for other actions.
  bool Apply(Action a);
  void EndFastForward();
  int Speed() const { return speed_; }  // the step chosen (percent or host)
  int EffectiveSpeed() const;           // host speed while fast-forwarding
  bool FastForward() const { return fast_forward_; }
  bool Paused() const { return paused_; }
  // Resumes (when the display closes: nobody can press the key any more).
  void Resume();
  // Waits while paused, at most `timeout_ms`; true when still paused. The program's
  // thread loops on it, looking at its own reasons to stop in between.
  bool WaitWhilePaused(int timeout_ms);
  // Counts every change, so a display can tell when its title is out of date.
  std::uint64_t Version() const { return version_; }

 private:
  void Changed();
  std::atomic<int> speed_;
  std::atomic<bool> fast_forward_{false};
  std::atomic<bool> paused_{false};
  std::atomic<std::uint64_t> version_{0};
  std::mutex mutex_;
  std::condition_variable resumed_;
};

// The window title (or a status line): "graphdemo - 100%", then "- paused", "- REC" and a
// note such as "screenshot saved" when there are any.
std::string Title(std::string_view program, const Controls& controls, bool recording,
                  std::string_view note = {});

}  // namespace pc::hotkeys
