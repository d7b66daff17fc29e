// The run as a video file, encoded by an ffmpeg process: frames go down its
// standard input as they are composed; the sound comes from a WAV file that
// is complete before the first frame, so ffmpeg never waits for sound that
// only later frames would make.
//
// ffmpeg never outlives the tool: it runs as a shared::ChildProcess, in a
// process group of its own that the tool kills on SIGINT, SIGTERM and SIGHUP
// and whenever the encode is abandoned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/capture/ffmpeg_command.h"
#include "programs/capture/rgb_frame.h"
#include "programs/shared/child_process.h"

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
  bool addFrame(const uint8_t* rgb, size_t bytes, std::string& error) {
    return send(rgb, bytes, false, error);
  }
  // The same lent to the pipe instead of copied into it: ffmpeg reads these
  // very pages, so they must not change until pipeBytes() more bytes have
  // gone in after them (the pipe holds no more than that).
  bool lendFrame(const uint8_t* bytes, size_t size, std::string& error) {
    return send(bytes, size, true, error);
  }
  size_t pipeBytes() const { return pipeBytes_; }
  // Ends the pictures, waits for ffmpeg and checks how it ended.
  bool finish(std::string& error);
  // Kills ffmpeg at once and waits for it to go; a write to it then fails.
  void kill();
  // ffmpeg's process id while it runs, else -1.
  pid_t encoderPid() const { return encoder_.pid(); }

 private:
  bool send(const uint8_t* data, size_t bytes, bool lend, std::string& error);
  bool waitForExit(std::string& error);
  void closePipe();

  VideoSettings settings_;
  shared::ChildProcess encoder_;
  int framePipe_ = -1;
  size_t pipeBytes_ = 0;
  bool canLend_ = true;  // until the system refuses
};

}  // namespace capture
