// The show's clock: a fixed number of frames per second whatever the display
// refreshes at. Frame n of the grid is due at its tick, start + n / rate; a
// back end waits for the tick and then presents at the display's next vertical
// blank (or, with nothing to present, just returns). On a display faster than
// the show each frame waits for the first blank after its tick; on a slower
// one, or after a slow frame, a frame that is a whole period late is not shown
// so the show keeps its time. The pacer itself never sleeps: it waits on the
// back end's Clock, real or virtual.
#pragma once

#include <chrono>
#include <cstdint>

namespace pacing {

using Nanoseconds = std::chrono::nanoseconds;

// The frames per second of the show unless a back end is told otherwise.
constexpr int kShowRate = 60;

// A monotonic clock and a way to wait on it, supplied by the back end.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanoseconds now() = 0;
  // Returns once now() >= instant; at once when it already is.
  virtual void waitUntil(Nanoseconds instant) = 0;
};

class ShowPacer {
 public:
  // maxLag: how far behind a caller may fall and still catch up (below).
  explicit ShowPacer(Clock& clock, int framesPerSecond = kShowRate, Nanoseconds maxLag = kMaxLag);

  // Frames per second from the next tick on, clamped to 1..1000.
  void setRate(int framesPerSecond);
  int rate() const { return rate_; }

  // Waits for the next frame's tick. True when the frame is to be shown;
  // false, at once, when by now the frame after it is due too: the caller
  // skips showing this one (and the vertical blank it would wait for). The
  // first call's tick is one period after it. A caller that fell further
  // behind than kMaxLag (a stopped process, a long stall) starts the grid
  // again from now instead of racing through the frames it missed.
  bool waitForTick();

  // The lag of a desktop, whose loop is held up only by a stall; a page the
  // browser wakes only now and then needs longer (platform/web/page_pacer.h).
  static constexpr Nanoseconds kMaxLag = std::chrono::milliseconds(250);

 private:
  Nanoseconds tick(int64_t frame) const;

  Clock& clock_;
  int rate_;
  Nanoseconds maxLag_;
  bool started_ = false;
  Nanoseconds origin_{};  // the grid's frame 0
  int64_t frame_ = 0;     // the frame of the last tick taken
};

}  // namespace pacing
