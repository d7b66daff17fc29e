/*
 * Throttles a status line by remembering when it was last printed: show() obeys that interval,
 * while finish() prints regardless of it, but only if a line is already up.
 */
#include "programs/shared/progress_line.h"

#include <unistd.h>

namespace shared {
// lastShown_ is set back so that due() turns true firstAfter from now: 0 ms makes the first line
// due at once.
ProgressLine::ProgressLine(bool enabled, std::chrono::milliseconds firstAfter, std::FILE* out)
    : enabled_(enabled),
      out_(out),
      start_(Clock::now()),
      lastShown_(start_ - kRefresh + firstAfter) {}

ProgressLine::~ProgressLine() {
  if (!shown_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
}

bool ProgressLine::stderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool ProgressLine::due() const {
  return enabled_ && Clock::now() - lastShown_ >= kRefresh;
}

void ProgressLine::show(const std::string& text) {
  if (due()) print(text);
}

void ProgressLine::finish(const std::string& text) {
  if (!shown_) return;
  print(text);
  std::fputc('\n', out_);
  std::fflush(out_);
  shown_ = false;
}

double ProgressLine::elapsed() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void ProgressLine::print(const std::string& text) {
  // The carriage return goes back to the line's start; the three spaces wipe up to three
  // characters left by a longer text.
  std::fprintf(out_, "\r%s   ", text.c_str());
  std::fflush(out_);
  lastShown_ = Clock::now();
  shown_ = true;
}

}  // namespace shared
