// Progress of a long job on standard error: one line rewritten in place a
// few times a second, and only when it is enabled (standard error being a
// terminal). By default a job shorter than one refresh shows nothing; a
// caller that knows the job is long shows its first line at once.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace shared {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kRefresh{250};

  explicit ProgressLine(bool enabled, std::chrono::milliseconds firstAfter = kRefresh,
                        std::FILE* out = stderr);
  // Ends the line, if one was shown.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether show() would print now: enabled, and a refresh since the last
  // line (or the start).
  bool due() const;
  // Rewrites the line with `text` when due.
  void show(const std::string& text);
  // Shows `text` a last time and ends the line, if one was shown.
  void finish(const std::string& text);
  // Seconds since the line was made.
  double elapsed() const;

  static bool stderrIsTerminal();

 private:
  void print(const std::string& text);

  bool enabled_;
  std::FILE* out_;
  Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

}  // namespace shared
