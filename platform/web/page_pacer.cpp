#include "platform/web/page_pacer.h"

#include <cmath>
#include <utility>

namespace web {

namespace {

// An animation frame this much of a period before its tick counts as on
// time: frame times and the grid drift apart by display clocks a little off
// 60 Hz, and waiting a whole frame more would leave the tick's frame unshown.
constexpr pacing::Nanoseconds kEarly{1'000'000'000 / pacing::kShowRate / 4};

pacing::Nanoseconds fromMs(double ms) {
  return pacing::Nanoseconds(std::llround(ms * 1e6));
}

}  // namespace

PagePacer::PagePacer(PageTurns turns)
    : clock_(std::move(turns)), pacer_(clock_, pacing::kShowRate, kMaxLag) {}

bool PagePacer::waitForTick() {
  if (!started_) {
    // The first image goes up at once: the page shows nothing before it, so
    // there is no earlier image to keep on screen for a period. The grid
    // starts from there, however long the next iteration takes to come
    // (the clock's time is the first image's until a frame is waited for).
    started_ = true;
    clock_.now();
    clock_.yieldTurn();
    return true;
  }
  const long turnsBefore = clock_.turns();
  const bool show = pacer_.waitForTick();
  // A skipped frame, or one the grid restarts at, did not wait on the clock.
  if (clock_.turns() == turnsBefore) clock_.yieldTurn();
  return show;
}

// The time of the last animation frame the show had, so that a frame's own
// work does not count against its tick: one image per animation frame.
pacing::Nanoseconds PagePacer::FrameClock::now() {
  if (!started_) {
    lastFrame_ = turns_.now();
    started_ = true;
  }
  return fromMs(lastFrame_);
}

void PagePacer::FrameClock::waitUntil(pacing::Nanoseconds instant) {
  if (now() >= instant - kEarly) {
    yieldTurn();
    return;
  }
  ++turnsGiven_;
  while (fromMs(lastFrame_) < instant - kEarly) lastFrame_ = turns_.nextFrame();
}

}  // namespace web
