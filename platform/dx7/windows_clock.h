// The pacer's clock on Windows: the performance counter, waited on with a
// high-resolution waitable timer (or, where Windows has none, Sleep at a 1 ms
// timer resolution) that wakes a little early, then a spin of well under half
// a millisecond to the instant.
#pragma once

#include <cstdint>

#include "platform/pacing/show_pacer.h"

namespace dx7 {

class WindowsClock : public pacing::Clock {
 public:
  WindowsClock();
  ~WindowsClock() override;
  WindowsClock(const WindowsClock&) = delete;
  WindowsClock& operator=(const WindowsClock&) = delete;

  pacing::Nanoseconds now() override;
  void waitUntil(pacing::Nanoseconds instant) override;

 private:
  void sleepFor(pacing::Nanoseconds time);

  int64_t ticksPerSecond_ = 1;
  HANDLE timer_ = nullptr;        // high-resolution, when Windows offers one
  HMODULE multimedia_ = nullptr;  // winmm, for the 1 ms resolution of Sleep
  bool periodRaised_ = false;
};

}  // namespace dx7
