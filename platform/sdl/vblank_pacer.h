// An emulated vertical blank: a fixed grid of instants at the display's
// refresh rate. Presents that already wait for a real blank leave it little
// or nothing to do; presents that return early are held back to the grid, so
// a flip never returns faster than the display refreshes.
#pragma once

#include <chrono>

namespace sdl {

class VBlankPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit VBlankPacer(int refreshRate);

  // Waits until the next blank of the grid that lies after the previous
  // call's blank. A caller that is a whole period or more late waits for
  // nothing and the grid starts again from now.
  void waitForBlank();

  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::time_point nextBlank_{};
};

}  // namespace sdl
