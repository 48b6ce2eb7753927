// pacing.h - the period cost of a copy to video memory, for every backend that paces.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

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

}  // namespace pc
