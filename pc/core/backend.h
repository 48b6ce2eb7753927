// backend.h - what a backend gives the platform: the one small interface every backend
// (window, no display, headless) implements, and the machine state they all show. Only
// the platform (pc/) includes it; programs and libraries use pc/pc.h.
//
// pc.cpp owns the machine state (mode, DAC, video memory) and the two-read key split;
// a backend only shows frames, supplies keys and text lines, and decides pacing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/picture.h"
#include "pc/pc.h"

namespace pc {

// The emulated VGA. A backend that reads it from another thread takes `mutex`.
struct Vga {
  std::mutex mutex;
  std::uint8_t mode = kModeText;
  Palette dac{};
  std::vector<std::uint8_t> memory;  // ModeWidth*ModeHeight bytes; empty in text mode
  std::uint64_t version = 0;         // bumped on every change of mode, DAC or memory
};

// One key as the keyboard controller sees it: a character code, or 0 and a scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // After a mode switch; vga already holds the new mode, palette and cleared memory.
  virtual void ModeSet(Vga& vga) = 0;
  // After a block copy of `bytes` into video memory: show it, record it, or pace it.
  virtual void FrameCopied(Vga& vga, std::size_t bytes) = 0;
  // A key is waiting. Also true once input has ended, so the next WaitKey can say so.
  // May throw Stop (window closed, Ctrl-C).
  virtual bool KeyWaiting() = 0;
  // Waits for the next key. Throws Stop when input has ended or the program was stopped.
  virtual Key WaitKey() = 0;
  // Every read the program made, both halves of a two-read key (for recording).
  virtual void KeyRead(std::uint8_t /*value*/) {}
  virtual void WriteLine(std::string_view line) = 0;
  virtual std::uint32_t TimeOfDaySeed() = 0;
  // The time since the program started, for pc::Ticks and pc::Milliseconds: the wall
  // clock by default; the headless backend answers its frames' period time.
  virtual std::chrono::nanoseconds SinceStart();
  // Stop threads, close windows, finish files (a recording, a capture). pc::Run calls it
  // on every ending that unwinds: the program's return, a pc::Stop, SIGINT, SIGTERM,
  // SIGHUP, SIGPIPE and the other signals that end a process without a core dump (their
  // handlers only note the signal; the main thread comes back to pc::Run), and std::exit
  // (at exit). It is also called when another backend is installed, and it may be called
  // more than once. It is not called for a second signal or a signal that dumps core:
  // anything that must be undone then goes to pc::AtFatalSignal, async-signal-safe.
  // The terminal is not the backend's to restore: modes, the screen (see
  // pc::SetScreenRestore) and unread input are given back by pc::Run after Shutdown,
  // and by the signal handlers, in one place. Shutdown may throw Stop (a file that could
  // not be finished); the run then ends with it unless it was ending otherwise already.
  virtual void Shutdown() {}
};

// Replaces the current backend (shutting the old one down) and resets the machine to
// text mode with fresh state.
void InstallBackend(std::unique_ptr<Backend> backend);
// The installed backend, or null (never makes one).
Backend* CurrentBackend();
// Shuts the installed backend down, if there is one (step 1 of pc::Run's ending).
void ShutdownBackend();
Vga& Machine();

// Period speed in percent of the old machine's: a copy to video memory costs 100/percent
// times its period time. kHostSpeed: copies cost nothing more than they take.
namespace speed {
inline constexpr int kHostSpeed = 0;
inline constexpr int kSteps[] = {25, 50, 75, 100, 150, 200, 400};  // then host speed
// The next step down or up from any speed (host speed is above the last step; the
// slowest step and host speed stay where they are).
int Slower(int percent);
int Faster(int percent);
// "100%", "host speed".
std::string Name(int percent);
}  // namespace speed

// The platform settings (PCSIM_DISPLAY, PCSIM_SPEED, PCSIM_FULLSCREEN, PCSIM_SCALE,
// PCSIM_CAPTURE, PCSIM_SEED; the terminal display reads its own PCSIM_TERMINAL), read
// once from the environment. A bad value is named on standard error
// with the valid ones, and the default is used.
enum class DisplayChoice { kAuto, kWindow, kTerminal, kNone };
enum class Scaling { kFit, kInteger };
struct Settings {
  DisplayChoice display = DisplayChoice::kAuto;
  bool period_speed = true;  // a 64000-byte block copy costs about 14 ms, as on an ISA card
  int speed_percent = 100;   // the speed at the start; speed::kHostSpeed when !period_speed
  bool fullscreen = false;   // the window starts fullscreen
  Scaling scaling = Scaling::kFit;
  std::string capture_folder = "capture";  // screenshots and recordings
  // What the time-of-day seed reads as, in place of the clock: repeatable runs.
  std::optional<std::uint32_t> seed;
};
const Settings& PlatformSettings();
// The settings as given by `get` (a getenv), for tests.
Settings ParseSettings(const char* (*get)(const char* name));

// The time-of-day seed of a backend on a real machine: the clock, or PCSIM_SEED.
std::uint32_t ClockSeed();

// What a display shows: when the machine changed since `shown_version` (the version of
// the picture a display holds), copies mode, video memory and DAC into `out`, updates
// the version and answers true; otherwise leaves both alone. Takes vga.mutex briefly.
bool TakePicture(Vga& vga, std::uint64_t& shown_version, Picture& out);
// The picture now, whatever a display holds (a screenshot, a test's look at the screen).
Picture CurrentPicture(Vga& vga);

// Backend factories. MakeWindowBackend returns null when no window can be opened, and
// says why in `why`. MakeTerminalBackend returns null when standard output is no terminal
// or TERM is dumb. The no-display backend says once on standard error, at the first
// switch to graphics, that the frames are not shown and why (`why_no_window`; nothing
// when it is empty).
std::unique_ptr<Backend> MakeWindowBackend(std::string& why);
std::unique_ptr<Backend> MakeTerminalBackend();
std::unique_ptr<Backend> MakeNoDisplayBackend(std::string why_no_window);
// What the platform takes when a program chose no backend before its first call.
std::unique_ptr<Backend> MakeFallbackBackend();

}  // namespace pc
