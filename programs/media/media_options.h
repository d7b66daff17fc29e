// The command line of drifnox-media.
#pragma once

#include <optional>
#include <string>

#include "programs/media/picture_convert.h"

namespace media {

struct MediaOptions {
  enum class Mode { Write, Check, Help, Version };
  Mode mode = Mode::Write;
  std::string dir;
  std::optional<std::string> ka;  // a picture of the user's for ka.jp
  std::optional<std::string> lo;
  std::optional<std::string> tune;
  Fit fit = Fit::Cover;
  double focus = 0.5;  // what a cover fit keeps: 0 left or top, 1 right or bottom
};

// False with `error` saying what is wrong; the caller then shows the usage.
bool parseMediaOptions(int argc, const char* const* argv, MediaOptions& options,
                       std::string& error);

// The usage and what the options do, for --help (and the first lines on a
// bad command line).
const char* mediaUsage();
const char* mediaHelp();

}  // namespace media
