// The ffmpeg command line that encodes raw frames from standard input, with
// the sound from a finished WAV file, into one video file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "programs/capture/capture_options.h"

namespace capture {

struct VideoSettings {
  std::filesystem::path ffmpeg;  // the program
  std::filesystem::path output;  // where ffmpeg writes, whatever its name
  std::filesystem::path name;    // the file as the user knows it, for messages
  std::filesystem::path sound;   // WAV (or RF64)
  VideoKind kind = VideoKind::Mp4;
  int width = 800;
  int height = 600;
  int rate = 60;  // frames per second
  std::string crf = "18";
  std::string preset = "ultrafast";
};

// argv for the program, starting with its own name. The frames are rgb24.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings);

}  // namespace capture
