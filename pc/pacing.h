// pacing.h - the period cost of a copy to video memory, for every backend that paces.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pc {

// A copy of `bytes` to video memory occupies the bus for bytes * 14 ms / 64000, as on an
// ISA VGA card. CopyEnds() answers when a copy that starts now is finished; copies made
// back to back are scheduled back to back, so sleeping late once does not slow the pace.
class PeriodBus {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::nanoseconds CopyCost(std::size_t bytes) {
    return std::chrono::nanoseconds(std::int64_t(bytes) * 14'000'000 / 64'000);
  }
  Clock::time_point CopyEnds(std::size_t bytes, Clock::time_point now);

 private:
  Clock::time_point busy_until_{};
};

}  // namespace pc
