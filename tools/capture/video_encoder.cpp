#include "tools/capture/video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

extern char** environ;

namespace capture {
namespace {

constexpr int kFramePipeBytes = 1 << 20;  // Linux's default /proc/sys/fs/pipe-max-size

std::vector<char*> argvOf(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts the program with `input` as its standard input.
int spawnReadingFrom(int input, const VideoSettings& settings, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  auto arguments = ffmpegArguments(settings);
  auto argv = argvOf(arguments);
  const int result =
      posix_spawn(&child, settings.ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

}  // namespace

VideoEncoder::~VideoEncoder() {
  closePipe();
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

bool VideoEncoder::start(const VideoSettings& settings, std::string& error) {
  settings_ = settings;
  // A write to a pipe ffmpeg has closed must fail with EPIPE, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  // Both ends close on exec: ffmpeg must hold no write end, or it would never
  // see the end of the frames.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
    return false;
  }
  // Off descriptor 0, whose dup2 onto itself would keep close-on-exec.
  const int readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(ends[0]);
  const int spawned = spawnReadingFrom(readEnd, settings, child_);
  close(readEnd);
  framePipe_ = ends[1];
  // A pipe as large as the system allows by default lets the show compose
  // its next frame while ffmpeg still reads this one. Without it, each frame
  // goes in 64 KiB steps, each waiting for ffmpeg.
  fcntl(framePipe_, F_SETPIPE_SZ, kFramePipeBytes);
  if (spawned != 0) {
    child_ = -1;
    error = "cannot run " + settings.ffmpeg.string() + ": " + std::strerror(spawned);
    return false;
  }
  return true;
}

bool VideoEncoder::addFrame(const RgbFrame& frame, std::string& error) {
  const uint8_t* data = frame.rgb.data();
  size_t left = frame.rgb.size();
  while (left > 0) {
    const ssize_t written = write(framePipe_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = "ffmpeg stopped reading the frames for " + settings_.output.string() + ": " +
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
  if (waitForExit(error)) return true;
  std::error_code ignored;
  std::filesystem::remove(settings_.output, ignored);
  return false;
}

bool VideoEncoder::waitForExit(std::string& error) {
  int status = 0;
  while (waitpid(child_, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
      child_ = -1;
      return false;
    }
  }
  child_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "ffmpeg could not encode " + settings_.output.string() +
          (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                             : " (ended by signal " + std::to_string(WTERMSIG(status)) + ")");
  return false;
}

void VideoEncoder::closePipe() {
  if (framePipe_ >= 0) close(framePipe_);
  framePipe_ = -1;
}

}  // namespace capture
