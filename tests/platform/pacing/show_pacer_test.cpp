// The show's pacer on a clock the test moves by hand: where the ticks fall,
// what a late caller gets, and how a stall or a new rate restarts the grid.
#include "platform/pacing/show_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using Ns = pacing::Nanoseconds;

class FakeClock : public pacing::Clock {
 public:
  Ns now() override { return now_; }
  void waitUntil(Ns instant) override {
    waits.push_back(instant);
    if (instant > now_) now_ = instant;
  }
  void pass(Ns time) { now_ += time; }
  Ns now_ = milliseconds(1000);  // any origin will do
  std::vector<Ns> waits;
};

TEST(ShowPacer, TicksFallOnAGridFromTheFirstCallWithoutDrift) {
  for (const int rate : {60, 7, 144}) {
    SCOPED_TRACE(rate);
    FakeClock clock;
    const Ns start = clock.now();
    pacing::ShowPacer pacer(clock, rate);
    Ns lastTick{};
    for (int frame = 1; frame <= 3 * rate; ++frame) {
      ASSERT_TRUE(pacer.waitForTick());
      lastTick = clock.now();
      ASSERT_EQ(lastTick, start + Ns(int64_t{frame} * 1'000'000'000 / rate));
      clock.pass(std::chrono::microseconds(300));  // the next frame's own work
    }
    // Three seconds to the nanosecond, whatever the rounding of a period.
    EXPECT_EQ(lastTick - start, std::chrono::seconds(3));
  }
}

TEST(ShowPacer, ALateFrameIsShownAtOnceAndAWholePeriodLateOneIsSkipped) {
  FakeClock clock;
  const Ns start = clock.now();
  pacing::ShowPacer pacer(clock, 50);  // 20 ms a frame
  ASSERT_TRUE(pacer.waitForTick());    // tick 1 at 20 ms
  clock.pass(milliseconds(25));        // 45 ms: tick 2 (40 ms) passed, tick 3 not yet
  clock.waits.clear();
  EXPECT_TRUE(pacer.waitForTick());
  EXPECT_EQ(clock.now(), start + milliseconds(45));
  clock.pass(milliseconds(20));  // 65 ms: tick 4 (80 ms) is not due, tick 3 is 5 ms late
  EXPECT_TRUE(pacer.waitForTick());
  clock.pass(milliseconds(40));  // 105 ms: tick 4 is late and tick 5 (100 ms) is due too
  EXPECT_FALSE(pacer.waitForTick());
  EXPECT_EQ(clock.now(), start + milliseconds(105));
  // Nothing is waited for while late; the grid stays where it was.
  for (const Ns instant : clock.waits) EXPECT_LE(instant, clock.now());
  EXPECT_TRUE(pacer.waitForTick());  // tick 5, 5 ms late
  EXPECT_TRUE(pacer.waitForTick());  // tick 6
  EXPECT_EQ(clock.now(), start + milliseconds(120));
}

TEST(ShowPacer, AfterAStallTheGridStartsAgainInsteadOfRacing) {
  FakeClock clock;
  pacing::ShowPacer pacer(clock, 60);
  ASSERT_TRUE(pacer.waitForTick());
  clock.pass(milliseconds(3000));  // a stopped process, say
  const Ns resumed = clock.now();
  EXPECT_TRUE(pacer.waitForTick());  // due now
  EXPECT_EQ(clock.now(), resumed);
  EXPECT_TRUE(pacer.waitForTick());
  EXPECT_EQ(clock.now(), resumed + Ns(1'000'000'000 / 60));
}

TEST(ShowPacer, ANewRateStartsOnePeriodOfItAfterTheLastTick) {
  FakeClock clock;
  const Ns start = clock.now();
  pacing::ShowPacer pacer(clock, 100);
  ASSERT_TRUE(pacer.waitForTick());  // 10 ms
  pacer.setRate(25);
  EXPECT_EQ(pacer.rate(), 25);
  ASSERT_TRUE(pacer.waitForTick());
  EXPECT_EQ(clock.now(), start + milliseconds(50));
  ASSERT_TRUE(pacer.waitForTick());
  EXPECT_EQ(clock.now(), start + milliseconds(90));

  for (const auto& [asked, kept] : {std::pair{0, 1}, {-5, 1}, {5000, 1000}, {1000, 1000}}) {
    pacer.setRate(asked);
    EXPECT_EQ(pacer.rate(), kept) << asked;
  }
}

}  // namespace
