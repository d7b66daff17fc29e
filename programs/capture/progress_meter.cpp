/*
 * Rewrites one status line in place while frames complete. update() drops calls that come too
 * soon, show() prints and notes the time, and finish() adds the final count and a newline only
 * where a line was shown.
 */
#include "programs/capture/progress_meter.h"

#include <unistd.h>

namespace capture {
namespace {
constexpr auto kRefresh = std::chrono::milliseconds(250);
}  // namespace

ProgressMeter::ProgressMeter(int totalFrames, bool enabled, std::FILE* out)
    : total_(totalFrames), enabled_(enabled), out_(out), start_(Clock::now()) {}

bool ProgressMeter::stderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void ProgressMeter::update(int framesDone) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (shown_ && now - lastShown_ < kRefresh) return;
  if (!shown_ && now - start_ < kRefresh) return;  // short runs show nothing
  show(framesDone, now);
}

void ProgressMeter::show(int framesDone, Clock::time_point now) {
  // Speed is the average since construction: 300 of 900 frames after 10 s give 30 fps and 600 / 30
  // = 20 s left. The tests for zero avoid a division by zero.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double speed = seconds > 0 ? framesDone / seconds : 0;
  const double left = speed > 0 ? (total_ - framesDone) / speed : 0;
  std::fprintf(out_, "\r%d/%d frames  %.0f fps  %.0f s left   ", framesDone, total_, speed, left);
  std::fflush(out_);
  lastShown_ = now;
  shown_ = true;
}

void ProgressMeter::finish(int framesDone) {
  if (!shown_) return;
  show(framesDone, Clock::now());
  std::fputc('\n', out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace capture
