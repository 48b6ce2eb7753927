// pacing.cpp - see pacing.h.
#include "pc/shared/pacing.h"

#include <poll.h>
#include <time.h>

#include "pc/core/run.h"
#include "pc/core/settings.h"

namespace pc {
namespace {

// Sleeps until `deadline`, waking early (and throwing) when a signal arrives.
void SleepUntil(PeriodBus::Clock::time_point deadline) {
  for (;;) {
    ThrowIfStopped();
    const auto now = PeriodBus::Clock::now();
    if (now >= deadline) return;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    const timespec ts{time_t(left.count() / 1'000'000'000), long(left.count() % 1'000'000'000)};
    pollfd p{WakeFd(), POLLIN, 0};
    ppoll(&p, p.fd >= 0 ? 1 : 0, &ts, nullptr);
  }
}

}  // namespace

PeriodBus::Clock::time_point PeriodBus::CopyEnds(std::size_t bytes, Clock::time_point now,
                                                 int percent) {
  // Coming back within a millisecond of the last copy's end counts as back to back:
  // the late part is our own sleep's overshoot, not the program's time.
  constexpr auto kSlack = std::chrono::milliseconds(1);
  const Clock::time_point start = now <= busy_until_ + kSlack ? busy_until_ : now;
  busy_until_ = start + CopyCost(bytes, percent);
  return busy_until_;
}

void PaceCopy(PeriodBus& bus, std::size_t bytes, int percent) {
  if (percent == speed::kHostSpeed) return;
  SleepUntil(bus.CopyEnds(bytes, PeriodBus::Clock::now(), percent));
}

}  // namespace pc
