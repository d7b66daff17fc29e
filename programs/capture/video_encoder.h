// The run as a video file, encoded by an ffmpeg process: frames go down its
// standard input as they are composed; the sound comes from a WAV file that
// is complete before the first frame, so ffmpeg never waits for sound that
// only later frames would make.
//
// ffmpeg never outlives the tool: it runs in a process group of its own
// (a Ctrl-C at the terminal reaches only the tool, which decides), the tool
// kills that group on SIGINT, SIGTERM and SIGHUP and whenever the encode is
// abandoned, and the kernel kills ffmpeg if the tool dies any other way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/capture/ffmpeg_command.h"
#include "programs/capture/rgb_frame.h"

namespace capture {

class VideoEncoder {
 public:
  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Errors name settings.name, the file as the user knows it.
  bool start(const VideoSettings& settings, std::string& error);
  // Returns once the whole frame is in the pipe.
  bool addFrame(const RgbFrame& frame, std::string& error) {
    return addFrame(frame.rgb.data(), frame.rgb.size(), error);
  }
  // A frame as rgb24 bytes of the size given at the start.
  bool addFrame(const uint8_t* rgb, size_t bytes, std::string& error);
  // Ends the pictures, waits for ffmpeg and checks how it ended.
  bool finish(std::string& error);
  // Kills ffmpeg at once and waits for it to go; a write to it then fails.
  void kill();

 private:
  bool waitForExit(std::string& error);
  void closePipe();

  VideoSettings settings_;
  pid_t child_ = -1;
  int framePipe_ = -1;
};

}  // namespace capture
