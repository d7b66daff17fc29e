// A user's file handed to ffmpeg under a name it can't misread: ffmpeg takes
// "%d" in a picture's name for a numbered sequence, and a name with a colon
// for a network address. The file is reached through a symbolic link with a
// plain name in a private folder, keeping its extension as a format hint.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "programs/media/program_run.h"

namespace media {

class FfmpegInput {
 public:
  FfmpegInput() = default;
  ~FfmpegInput();
  FfmpegInput(const FfmpegInput&) = delete;
  FfmpegInput& operator=(const FfmpegInput&) = delete;

  // Makes the link to `source`; false with `error` set when it can't.
  bool open(const std::filesystem::path& source, std::string& error);

  // The arguments that open the file as ffmpeg's (or ffprobe's) only input,
  // reading nothing but local files.
  std::vector<std::string> inputArguments() const;

  // The error of a failed run: the user's file named first, then what ffmpeg
  // said, in a line or a few, naming the user's file where ffmpeg names the
  // link.
  // `wanted` names the stream asked for ("sound", "picture") for when the
  // file has none.
  std::string messageOf(const ProgramResult& result, const std::string& wanted) const;

 private:
  std::filesystem::path source_;
  std::filesystem::path folder_;
  std::filesystem::path link_;
};

}  // namespace media
