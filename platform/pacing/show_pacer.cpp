#include "platform/pacing/show_pacer.h"

#include <algorithm>

namespace pacing {

namespace {
constexpr int kMinRate = 1;
constexpr int kMaxRate = 1000;
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

ShowPacer::ShowPacer(Clock& clock, int framesPerSecond, Nanoseconds maxLag)
    : clock_(clock), rate_(kShowRate), maxLag_(maxLag) {
  setRate(framesPerSecond);
}

void ShowPacer::setRate(int framesPerSecond) {
  const int rate = std::clamp(framesPerSecond, kMinRate, kMaxRate);
  if (started_) {
    // The new grid starts at the last tick taken, so the next frame comes one
    // new period after the last one.
    origin_ = tick(frame_);
    frame_ = 0;
  }
  rate_ = rate;
}

// Computed from the frame number, not by adding periods, so the grid does
// not drift by the rounding of a period to whole nanoseconds.
Nanoseconds ShowPacer::tick(int64_t frame) const {
  return origin_ + Nanoseconds(frame * kNanosecondsPerSecond / rate_);
}

bool ShowPacer::waitForTick() {
  const Nanoseconds now = clock_.now();
  if (!started_) {
    started_ = true;
    origin_ = now;
    frame_ = 0;
  }
  ++frame_;
  const Nanoseconds due = tick(frame_);
  if (now - due > maxLag_) {
    // Too far behind to catch up unnoticed: this frame is due now.
    origin_ = now;
    frame_ = 0;
    return true;
  }
  if (now >= tick(frame_ + 1)) return false;
  clock_.waitUntil(due);
  return true;
}

}  // namespace pacing
