// Progress of a long conversion on standard error: one line rewritten in
// place a few times a second, and only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace media {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `label` names what is converted; `total` is its length in seconds when
  // known. Shows nothing unless `enabled`.
  ProgressLine(std::string label, std::optional<double> total, bool enabled,
               std::FILE* out = stderr);
  ~ProgressLine();

  void update(double seconds);
  // Ends the line, if one was shown.
  void finish();

  static bool stderrIsTerminal();

 private:
  void show(double seconds);

  std::string label_;
  std::optional<double> total_;
  bool enabled_;
  std::FILE* out_;
  Clock::time_point lastShown_;
  bool shown_ = false;
  double last_ = 0;
};

}  // namespace media
