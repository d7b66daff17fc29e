#include "platform/web/frame_pacer.h"

#include <utility>

namespace web {

namespace {
// A frame this much of a period before its tick counts as on time: frame time
// stamps and the grid drift apart by display clocks a little off 60 Hz.
constexpr double kEarlyShare = 0.25;
// Later than this, the grid starts again rather than catching up.
constexpr double kLatestMs = 10000;
}  // namespace

FramePacer::FramePacer(double framesPerSecond, std::function<double()> nextFrame,
                       std::function<void()> yieldTurn)
    : period_(1000.0 / framesPerSecond),
      nextFrame_(std::move(nextFrame)),
      yieldTurn_(std::move(yieldTurn)) {}

void FramePacer::waitForTick() {
  bool waited = false;
  if (!started_) {
    lastFrame_ = nextFrame_();
    nextTick_ = lastFrame_;
    started_ = true;
    waited = true;
  }
  while (lastFrame_ < nextTick_ - kEarlyShare * period_) {
    lastFrame_ = nextFrame_();
    waited = true;
  }
  if (!waited) yieldTurn_();
  if (lastFrame_ - nextTick_ > kLatestMs) nextTick_ = lastFrame_;
  nextTick_ += period_;
}

}  // namespace web
