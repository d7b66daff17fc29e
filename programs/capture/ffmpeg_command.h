// The ffmpeg command line that encodes raw frames from standard input, with
// the sound from a finished WAV file, into one video file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "programs/capture/capture_options.h"
#include "programs/capture/yuv_frame.h"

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
  // The frames as rgb24 even for H.264, converted by ffmpeg itself into the
  // same matrix: the baseline the benchmarks measure the tool against.
  bool ffmpegConverts = false;
};

// The matrix of an H.264 video, none for the lossless one (RGB).
std::optional<ColourMatrix> colourMatrixOf(const VideoSettings& settings);
// The form of the frames ffmpeg reads: yuv420p in the video's matrix for
// H.264, which the tool converts itself on all its cores (ffmpeg's
// conversion is single-threaded); none: rgb24.
std::optional<ColourMatrix> yuvMatrixOf(const VideoSettings& settings);

// argv for the program, starting with its own name.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings);

}  // namespace capture
