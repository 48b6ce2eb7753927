// nodisplay.cpp - the backend for a machine without a display: the frames go nowhere,
// keys come from standard input, text lines go to standard output. Copies to video
// memory still cost their period time, so a user typing keys at a terminal sees the
// scenes last as long as they would on the old machine.
#include <chrono>

#include "pc/backend.h"
#include "pc/terminal.h"

namespace pc {
namespace {

class NoDisplay final : public Backend {
 public:
  void ModeSet(Vga&) override { term::ThrowIfStopped(); }

  void FrameCopied(Vga&, std::size_t bytes) override {
    term::ThrowIfStopped();
    const int percent = PlatformSettings().speed_percent;
    if (percent == speed::kHostSpeed) return;
    term::SleepUntil(bus_.CopyEnds(bytes, term::Clock::now(), percent));
  }

  bool KeyWaiting() override { return keyboard_.Waiting(); }
  Key WaitKey() override { return keyboard_.Wait(); }

  void WriteLine(std::string_view line) override {
    term::ThrowIfStopped();
    term::WriteLine(line);
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  void Shutdown() override { keyboard_.Release(); }

 private:
  term::Keyboard keyboard_;
  term::PeriodBus bus_;
};

}  // namespace

std::unique_ptr<Backend> MakeNoDisplayBackend() { return std::make_unique<NoDisplay>(); }

}  // namespace pc
