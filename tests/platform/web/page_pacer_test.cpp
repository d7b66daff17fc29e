// The web back end's pacer against a simulated page: the show's 60 Hz on any
// display, a turn for the page in every iteration, catching up after a
// hidden page's long waits and starting again after very long ones.
#include "platform/web/page_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A page whose animation frames come every `framePeriod` ms (a display, or a
// hidden page that the browser wakes now and then), and a show that works
// `workMs` per iteration.
struct SimulatedPage {
  double framePeriod;
  double workMs = 2;
  double now = 0;
  int frames = 0;
  int yields = 0;

  long frameIndex = 0;

  // The first frame after `now`.
  double nextFrame() {
    frameIndex = std::max(frameIndex + 1, std::lround(std::floor(now / framePeriod + 1e-9)) + 1);
    now = static_cast<double>(frameIndex) * framePeriod;
    ++frames;
    return now;
  }
  void yieldTurn() { ++yields; }
};

struct PacedRun {
  std::vector<double> returns;  // when each waitForTick returned
  int shown = 0;                // of them, frames to be shown
};

PacedRun runFor(SimulatedPage& page, double durationMs) {
  web::PagePacer pacer({[&page] { return page.now; }, [&page] { return page.nextFrame(); },
                        [&page] { page.yieldTurn(); }});
  PacedRun run;
  while (page.now < durationMs) {
    const int turnsBefore = page.frames + page.yields;
    const bool shown = pacer.waitForTick();
    EXPECT_GT(page.frames + page.yields, turnsBefore) << "an iteration without a turn for the page";
    if (page.now >= durationMs) break;
    run.returns.push_back(page.now);
    run.shown += shown ? 1 : 0;
    page.now += page.workMs;
  }
  return run;
}

// The first image goes up at once, at 0, and the grid starts there: as many
// ticks as 60 Hz gives up to the last return, and none earlier than a
// quarter period before its place.
void expectSixtyHertz(const PacedRun& run) {
  ASSERT_FALSE(run.returns.empty());
  EXPECT_EQ(run.returns.front(), 0);
  const double period = 1000.0 / 60;
  EXPECT_NEAR(static_cast<double>(run.returns.size()), run.returns.back() / period + 1, 2.0);
  for (size_t i = 0; i < run.returns.size(); ++i) {
    EXPECT_GE(run.returns[i], static_cast<double>(i) * period - period / 4 - 1e-6) << "tick " << i;
  }
}

TEST(PagePacer, SixtyTicksASecondOnEveryDisplay) {
  for (const double refresh : {30.0, 50.0, 59.94, 60.0, 60.5, 75.0, 120.0, 144.0, 240.0}) {
    SCOPED_TRACE(refresh);
    SimulatedPage page{1000.0 / refresh};
    const PacedRun run = runFor(page, 10000);
    EXPECT_GT(run.returns.back() - run.returns.front(), 9900);
    expectSixtyHertz(run);
    // Every frame the display has time for is shown.
    EXPECT_GE(run.shown, std::min(600.0, 10 * refresh) - 3);
  }
}

TEST(PagePacer, OnASixtyHertzDisplayEachTickHasAFrameOfItsOwn) {
  SimulatedPage page{1000.0 / 60};
  const PacedRun run = runFor(page, 5000);
  EXPECT_EQ(page.yields, 1);  // the first image's, which goes up at once
  EXPECT_EQ(run.shown, static_cast<int>(run.returns.size()));
  for (size_t i = 1; i < run.returns.size(); ++i) {
    EXPECT_NEAR(run.returns[i] - run.returns[i - 1], page.framePeriod, 1e-6);
  }
}

// The grid starts at the first image, not at the next iteration: a slow
// first iteration (the page's first put, the show's first work) does not
// keep the first image up for two periods.
TEST(PagePacer, TheSecondImageIsDueOnePeriodAfterTheFirst) {
  SimulatedPage page{1000.0 / 60};
  page.workMs = 10;
  const PacedRun run = runFor(page, 1000);
  ASSERT_GE(run.returns.size(), 3u);
  EXPECT_EQ(run.returns[0], 0);
  EXPECT_NEAR(run.returns[1], page.framePeriod, 1e-6);
  EXPECT_NEAR(run.returns[2], 2 * page.framePeriod, 1e-6);
}

TEST(PagePacer, FramesFasterThanSixtyHertzAreSkippedNotShownEarly) {
  // At 144 Hz the ticks fall every 2 or 3 frames: never at two neighbours.
  SimulatedPage page{1000.0 / 144};
  const PacedRun run = runFor(page, 5000);
  EXPECT_EQ(page.yields, 1);
  for (size_t i = 1; i < run.returns.size(); ++i) {
    const double frames = (run.returns[i] - run.returns[i - 1]) / page.framePeriod;
    EXPECT_GE(std::lround(frames), 2);
    EXPECT_LE(std::lround(frames), 3);
  }
}

TEST(PagePacer, AHiddenPageWokenOnceASecondCatchesUp) {
  SimulatedPage page{1000.0};
  page.workMs = 0.2;
  const PacedRun run = runFor(page, 10000);
  EXPECT_GT(run.returns.size(), 400u);
  expectSixtyHertz(run);
  EXPECT_LE(page.frames, 11);
}

TEST(PagePacer, LongerThanTenSecondsAwayTheGridStartsAgain) {
  // One frame, then nothing for a minute: the show does not race through
  // the minute it missed.
  SimulatedPage page{60000.0};
  page.workMs = 0.2;
  const PacedRun run = runFor(page, 60000 * 3);
  EXPECT_LE(run.returns.size(), 3u * 2 + 1);
}

}  // namespace
