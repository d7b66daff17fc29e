// The show's pace in a browser: 60 frames per second whatever the display's
// refresh. The page's animation frames come at the display's vertical blanks;
// the pacer keeps a fixed grid of 60 Hz ticks and returns at the first
// animation frame at or after the next tick. When that frame has already
// come (a display slower than 60 Hz, a late frame, a hidden page that the
// browser wakes only now and then), it returns after only giving the page a
// turn, so the show catches up and keeps its time, in step with its music.
// More than 10 seconds behind, the grid starts again from the latest frame
// instead.
#pragma once

#include <functional>

namespace web {

class FramePacer {
 public:
  // nextFrame waits for the page's next animation frame and returns its time
  // stamp in milliseconds; yieldTurn lets the page run without waiting for a
  // frame.
  FramePacer(double framesPerSecond, std::function<double()> nextFrame,
             std::function<void()> yieldTurn);

  // Waits for the next tick as above; the page always gets a turn.
  void waitForTick();

  double period() const { return period_; }

 private:
  double period_;
  std::function<double()> nextFrame_;
  std::function<void()> yieldTurn_;
  bool started_ = false;
  double nextTick_ = 0;
  double lastFrame_ = 0;
};

}  // namespace web
