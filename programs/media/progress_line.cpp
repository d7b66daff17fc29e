/*
 * Rewrites one progress line in place: update() remembers the latest position and redraws at most
 * once per kRefresh, and finish(), which the destructor also calls, draws the last position and
 * ends the line.
 */
#include "programs/media/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace media {
namespace {
constexpr auto kRefresh = std::chrono::milliseconds(200);
}  // namespace

ProgressLine::ProgressLine(std::string label, std::optional<double> total, bool enabled,
                           std::FILE* out)
    : label_(std::move(label)), total_(total), enabled_(enabled), out_(out) {}

ProgressLine::~ProgressLine() {
  finish();
}

bool ProgressLine::stderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void ProgressLine::update(double seconds) {
  last_ = seconds;
  if (!enabled_) return;
  const auto now = Clock::now();
  if (shown_ && now - lastShown_ < kRefresh) return;
  lastShown_ = now;
  show(seconds);
}

void ProgressLine::show(double seconds) {
  // Rounded down to whole seconds: 59.9 shows as 0:59, 125.4 as 2:05.
  const long whole = std::lround(std::floor(seconds));
  std::fprintf(out_, "\rdrifnox-media: converting %s: %ld:%02ld", label_.c_str(), whole / 60,
               whole % 60);
  if (total_ && *total_ > 0) {
    std::fprintf(out_, " of %ld:%02ld (%3.0f %%)", std::lround(*total_) / 60,
                 std::lround(*total_) % 60, std::min(100.0, 100 * seconds / *total_));
  }
  // The old line is overwritten, not cleared: these spaces cover the tail of a slightly longer
  // one.
  std::fputs("   ", out_);
  std::fflush(out_);
  shown_ = true;
}

void ProgressLine::finish() {
  if (!shown_) return;
  // update() may have skipped the last position as too soon after the one before.
  show(last_);
  std::fputc('\n', out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace media
