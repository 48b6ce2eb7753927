// pacing.h - the program's pace at a display: the period cost of a copy to video memory,
// the sleep that pays it, and the hold while the display's keys have paused the program.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "pc/shared/hotkeys.h"

namespace pc {

// A copy of `bytes` to video memory occupies the bus for bytes * 14 ms / 64000, as on an
// ISA VGA card. CopyEnds() answers when a copy that starts now is finished; copies made
// back to back are scheduled back to back, so sleeping late once does not slow the pace.
// At a speed of p percent (pc::speed) a copy costs 100/p times as long.
class PeriodBus {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::nanoseconds CopyCost(std::size_t bytes, int percent = 100) {
    return std::chrono::nanoseconds(std::int64_t(bytes) * 14'000'000 / 64'000 * 100 /
                                    (percent > 0 ? percent : 100));
  }
  Clock::time_point CopyEnds(std::size_t bytes, Clock::time_point now, int percent = 100);

 private:
  Clock::time_point busy_until_{};
};

// Sleeps out the period cost of a copy of `bytes` at `percent` (nothing at host speed),
// waking early (and throwing Stop) when a signal arrives. The displays that can block the
// program's thread use it; the web page, which cannot, yields to the browser instead.
void PaceCopy(PeriodBus& bus, std::size_t bytes, int percent);

// Holds the program in its copy to video memory while the display's keys have paused it
// (the display goes on meanwhile). `wait` waits a while, woken when the pause ends, and
// throws Stop when the run must end; the pause is looked at again after each wait.
template <class Wait>
void HoldWhilePaused(const hotkeys::Controls& controls, Wait&& wait) {
  while (controls.Paused()) wait();
}

}  // namespace pc
