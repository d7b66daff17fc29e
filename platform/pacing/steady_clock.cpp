#include "platform/pacing/steady_clock.h"

#include <thread>

namespace pacing {

namespace {
// A sleep wakes up late by about the kernel's timer slack (50 us by default);
// the last stretch is spun so a tick is met to a few microseconds. Kept short:
// at 60 Hz it costs well under 1 % of a core.
constexpr Nanoseconds kSpinStretch = std::chrono::microseconds(100);
}  // namespace

Nanoseconds SteadyClock::now() {
  return std::chrono::duration_cast<Nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::waitUntil(Nanoseconds instant) {
  const Nanoseconds wakeUp = instant - kSpinStretch;
  if (now() < wakeUp) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(wakeUp)));
  }
  while (now() < instant) std::this_thread::yield();
}

}  // namespace pacing
