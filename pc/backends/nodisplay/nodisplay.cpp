// nodisplay.cpp - the backend for a machine without a display: the frames go nowhere,
// keys come from standard input, text lines go to standard output.
//
// THE TEMPLATE for a new display: the smallest backend, with every part a display has.
// Copy it into backends/<name>/, keep this header's five parts, and see the list of
// places a new display touches in docs/architecture.md.
//
// PLATFORM   PCSIM_DISPLAY=none, auto where neither a window nor the terminal opens, and
//            a program that chose no backend (MakeFallbackBackend). Starts no thread and
//            borrows nothing until the program reads a key.
// EVENTS     Keys from standard input (tty::Keyboard): a terminal key by key, a pipe or a
//            file byte for byte; its end is the end of input. Ctrl-C is the terminal's
//            SIGINT, which the next call here turns into Stop.
// PICTURE    None. Said once on standard error, at the first switch to graphics, with
//            the reason (nothing with PCSIM_DISPLAY=none, which asked for it). Copies still
//            cost their period time (PCSIM_SPEED), so the scenes last as long as they
//            would on the old machine.
// ENDING     Shutdown gives the keyboard's modes back; the run gives back the rest of the
//            terminal (docs/architecture.md, "Endings").
// LIMITATIONS No picture, so none of the display's own keys (fullscreen, screenshots,
//            recordings, speed, pause); the speed stays what PCSIM_SPEED set.
#include <chrono>
#include <cstdio>
#include <string>

#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/core/settings.h"
#include "pc/shared/pacing.h"
#include "pc/tty/tty.h"

namespace pc {
namespace {

class NoDisplay final : public Backend {
 public:
  explicit NoDisplay(std::string why_no_window) : why_no_window_(std::move(why_no_window)) {}

  void ModeSet(std::uint8_t mode) override {
    pc::ThrowIfStopped();
    // Said once, when there would first be something to see.
    if (mode != kModeText && !why_no_window_.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s: the frames are not shown: %s\n", pc::ProgramName(),
                   why_no_window_.c_str());
      why_no_window_.clear();
    }
  }

  void FrameCopied(std::size_t bytes) override {
    pc::ThrowIfStopped();
    PaceCopy(bus_, bytes, PlatformSettings().speed_percent);
  }

  bool KeyWaiting() override { return keyboard_.Waiting(); }
  Key WaitKey() override { return keyboard_.Wait(); }

  void WriteLine(std::string_view line) override {
    pc::ThrowIfStopped();
    tty::WriteLine(line);
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  void Shutdown() override { keyboard_.Release(); }

 private:
  std::string why_no_window_;
  tty::Keyboard keyboard_;
  pc::PeriodBus bus_;
};

}  // namespace

std::unique_ptr<Backend> MakeNoDisplayBackend(std::string why_no_window) {
  return std::make_unique<NoDisplay>(std::move(why_no_window));
}

// A program that chose no backend gets the machine without a display, which at least
// shows the text lines and reads the keys of the terminal, and says how to get a window.
std::unique_ptr<Backend> MakeFallbackBackend() {
  return MakeNoDisplayBackend(
      "no display was chosen (a program calls pc::UseInteractiveBackend() first)");
}

}  // namespace pc
