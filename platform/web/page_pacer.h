// The show's pace in a browser: the show pacer's 60 Hz grid (platform/pacing/)
// on the page's clock. The page's animation frames come at the display's
// vertical blanks; a frame waits for the first animation frame at or after
// its tick, and one whole period late is not shown, as on the desktop; the
// first image, which has none before it to stand for, goes up at once. Two
// things are the page's own:
// - The page must get a turn in every iteration, or it freezes for good: a
//   frame that is due already, or skipped, yields to the page without
//   waiting for an animation frame.
// - A hidden page is woken by the browser only about once a second; the show
//   then catches up and keeps its time, in step with its music. Only more
//   than 10 seconds behind (a desktop allows a quarter of a second) does the
//   grid start again from now.
#pragma once

#include <functional>
#include <utility>

#include "platform/pacing/show_pacer.h"

namespace web {

// What the pacer asks of the page, times in milliseconds of one clock.
struct PageTurns {
  std::function<double()> now;  // the time the show starts at
  // Waits for the page's next animation frame; returns the time it came.
  std::function<double()> nextFrame;
  // Lets the page run its pending work, without waiting for a frame.
  std::function<void()> yieldTurn;
};

class PagePacer {
 public:
  static constexpr pacing::Nanoseconds kMaxLag = std::chrono::seconds(10);

  explicit PagePacer(PageTurns turns);

  // Waits for the next tick; the page always gets a turn. True when the
  // frame is to be shown now, false when it is skipped.
  bool waitForTick();

 private:
  // Animation frames as a pacing clock: its time is that of the last frame.
  class FrameClock : public pacing::Clock {
   public:
    explicit FrameClock(PageTurns turns) : turns_(std::move(turns)) {}
    pacing::Nanoseconds now() override;
    void waitUntil(pacing::Nanoseconds instant) override;
    void yieldTurn() {
      ++turnsGiven_;
      turns_.yieldTurn();
    }
    // How often the page has had a turn.
    long turns() const { return turnsGiven_; }

   private:
    PageTurns turns_;
    long turnsGiven_ = 0;
    bool started_ = false;
    double lastFrame_ = 0;
  };

  FrameClock clock_;
  pacing::ShowPacer pacer_;
  bool started_ = false;
};

}  // namespace web
