#include "platform/sdl/vblank_pacer.h"

#include <thread>

namespace sdl {

namespace {
// Sleeping wakes up late by up to a timer slack; the last stretch before a
// blank is spun instead so the grid is met to the microsecond. Short, so the
// spin costs about 1 % of a core at 60 Hz.
constexpr auto kSpinStretch = std::chrono::microseconds(250);

void waitUntil(VBlankPacer::Clock::time_point instant) {
  const auto wakeUp = instant - kSpinStretch;
  if (VBlankPacer::Clock::now() < wakeUp) std::this_thread::sleep_until(wakeUp);
  while (VBlankPacer::Clock::now() < instant) std::this_thread::yield();
}
}  // namespace

VBlankPacer::VBlankPacer(int refreshRate)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
              (refreshRate > 0 ? refreshRate : 60)) {}

void VBlankPacer::waitForBlank() {
  const auto now = Clock::now();
  if (now < nextBlank_) {
    waitUntil(nextBlank_);
    nextBlank_ += period_;
    return;
  }
  // Late by a whole period or more (a slow frame, a real vertical blank that
  // waited, or the first call): the next blank is one period from now.
  nextBlank_ = now - nextBlank_ < period_ ? nextBlank_ + period_ : now + period_;
}

}  // namespace sdl
