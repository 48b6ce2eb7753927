// pacing.cpp - see pacing.h.
#include "pc/shared/pacing.h"

namespace pc {

PeriodBus::Clock::time_point PeriodBus::CopyEnds(std::size_t bytes, Clock::time_point now,
                                                 int percent) {
  // Coming back within a millisecond of the last copy's end counts as back to back:
  // the late part is our own sleep's overshoot, not the program's time.
  constexpr auto kSlack = std::chrono::milliseconds(1);
  const Clock::time_point start = now <= busy_until_ + kSlack ? busy_until_ : now;
  busy_until_ = start + CopyCost(bytes, percent);
  return busy_until_;
}

}  // namespace pc
