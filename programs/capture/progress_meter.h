// Progress of a long run on standard error: frames done, speed and time
// left on one line rewritten in place, a few times a second, and only when
// standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdio>

namespace capture {

class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows nothing unless `enabled`; see stderrIsTerminal.
  ProgressMeter(int totalFrames, bool enabled, std::FILE* out = stderr);

  void update(int framesDone);
  // Ends the line, if one was shown.
  void finish(int framesDone);

  static bool stderrIsTerminal();

 private:
  void show(int framesDone, Clock::time_point now);

  int total_;
  bool enabled_;
  std::FILE* out_;
  Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace capture
