// The period cost of a copy to video memory.
#include <gtest/gtest.h>

#include <chrono>

#include "pc/shared/pacing.h"

namespace {

using namespace std::chrono_literals;

TEST(PeriodBus, ACopyCostsItsSizeAtIsaSpeedAndBackToBackCopiesDoNotDrift) {
  using pc::PeriodBus;
  EXPECT_EQ(PeriodBus::CopyCost(64000), 14ms);
  EXPECT_EQ(PeriodBus::CopyCost(32000), 7ms);
  EXPECT_EQ(PeriodBus::CopyCost(307200), 67200us);

  PeriodBus bus;
  const auto t0 = PeriodBus::Clock::now();
  EXPECT_EQ(bus.CopyEnds(64000, t0), t0 + 14ms);
  // Woken 300 us late: the next copy still starts where the last one ended.
  EXPECT_EQ(bus.CopyEnds(64000, t0 + 14300us), t0 + 28ms);
  // The program spent its own time in between: the copy starts when it is made.
  EXPECT_EQ(bus.CopyEnds(64000, t0 + 100ms), t0 + 114ms);
}

}  // namespace
