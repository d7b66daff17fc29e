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
  const long turnsBefore = clock_.turns();
  const bool show = pacer_.waitForTick();
  // A skipped frame, or one the grid restarts at, did not wait on the clock.
  if (clock_.turns() == turnsBefore) clock_.yieldTurn();
  return show;
}

pacing::Nanoseconds PagePacer::FrameClock::now() {
  return fromMs(turns_.now());
}

void PagePacer::FrameClock::waitUntil(pacing::Nanoseconds instant) {
  ++turnsGiven_;
  if (now() >= instant - kEarly) {
    turns_.yieldTurn();
    return;
  }
  while (fromMs(turns_.nextFrame()) < instant - kEarly) {
  }
}

}  // namespace web
