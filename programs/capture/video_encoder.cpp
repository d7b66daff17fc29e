#include "programs/capture/video_encoder.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "programs/shared/interruption.h"

namespace capture {
namespace {

constexpr int kFramePipeBytes = 1 << 20;  // Linux's default /proc/sys/fs/pipe-max-size

}  // namespace

VideoEncoder::~VideoEncoder() {
  kill();
  closePipe();
}

bool VideoEncoder::start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  int ends[2];
  // Both ends close on exec: ffmpeg must hold no write end, or it would never
  // see the end of the frames.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
    return false;
  }
  shared::ChildSettings child;
  child.input = ends[0];
  std::vector<std::string> arguments = ffmpegArguments(settings);
  arguments.erase(arguments.begin());  // the program's own name
  const int spawned = encoder_.start(settings.ffmpeg, arguments, child);
  close(ends[0]);
  framePipe_ = ends[1];
  // A pipe as large as the system allows by default lets the show compose
  // its next frame while ffmpeg still reads this one. Without it, each frame
  // goes in 64 KiB steps, each waiting for ffmpeg.
  const int pipeBytes = fcntl(framePipe_, F_SETPIPE_SZ, kFramePipeBytes);
  pipeBytes_ = static_cast<size_t>(pipeBytes > 0 ? pipeBytes : fcntl(framePipe_, F_GETPIPE_SZ));
  if (spawned != 0) {
    kill();
    closePipe();
    error = "cannot run " + settings.ffmpeg.string() + ": " + std::strerror(spawned);
    return false;
  }
  return true;
}

bool VideoEncoder::send(const uint8_t* data, size_t bytes, bool lend, std::string& error) {
  size_t left = bytes;
  while (left > 0) {
    ssize_t written = -1;
    if (lend && canLend_) {
      iovec piece{const_cast<uint8_t*>(data), left};
      written = vmsplice(framePipe_, &piece, 1, 0);
      if (written < 0 && (errno == ENOSYS || errno == EINVAL)) {
        canLend_ = false;  // copied from now on
        continue;
      }
    } else {
      written = write(framePipe_, data, left);
    }
    if (written < 0 && errno == EINTR && shared::interruptingSignal() == 0) continue;
    if (written < 0) {
      error = "ffmpeg stopped reading the frames for " + settings_.name.string() + ": " +
              std::strerror(errno);
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool VideoEncoder::finish(std::string& error) {
  closePipe();
  return waitForExit(error);
}

void VideoEncoder::kill() {
  // The pipe stays open: a frame thread may be writing to it, and gets
  // EPIPE once ffmpeg is gone.
  encoder_.kill();
}

bool VideoEncoder::waitForExit(std::string& error) {
  if (!encoder_.running()) return true;
  const shared::ChildExit exit = encoder_.wait();
  if (exit.exited && exit.code == 0) return true;
  error = "ffmpeg could not encode " + settings_.name.string() + " (" + shared::describeExit(exit) +
          ")";
  return false;
}

void VideoEncoder::closePipe() {
  if (framePipe_ >= 0) close(framePipe_);
  framePipe_ = -1;
}

}  // namespace capture
