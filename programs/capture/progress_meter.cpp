#include "programs/capture/progress_meter.h"

namespace capture {

ProgressMeter::ProgressMeter(int totalFrames, bool enabled, std::FILE* out)
    : total_(totalFrames), line_(enabled, shared::ProgressLine::kRefresh, out) {}

void ProgressMeter::update(int framesDone) {
  if (line_.due()) line_.show(text(framesDone));
}

void ProgressMeter::finish(int framesDone) {
  line_.finish(text(framesDone));
}

std::string ProgressMeter::text(int framesDone) const {
  const double seconds = line_.elapsed();
  const double speed = seconds > 0 ? framesDone / seconds : 0;
  const double left = speed > 0 ? (total_ - framesDone) / speed : 0;
  char text[96];
  std::snprintf(text, sizeof text, "%d/%d frames  %.0f fps  %.0f s left", framesDone, total_, speed,
                left);
  return text;
}

}  // namespace capture
