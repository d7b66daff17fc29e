// Progress of a long run: frames done, speed and time left, on the shared
// progress line (programs/shared/progress_line.h).
#pragma once

#include <cstdio>
#include <string>

#include "programs/shared/progress_line.h"

namespace capture {

class ProgressMeter {
 public:
  // Shows nothing unless `enabled`; see shared::ProgressLine::stderrIsTerminal.
  ProgressMeter(int totalFrames, bool enabled, std::FILE* out = stderr);

  void update(int framesDone);
  // Ends the line, if one was shown.
  void finish(int framesDone);

 private:
  std::string text(int framesDone) const;

  int total_;
  shared::ProgressLine line_;
};

}  // namespace capture
