#include "programs/capture/video_encoder.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "programs/capture/interruption.h"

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

// The child's side of the fork: only async-signal-safe calls, as the tool
// may have other threads. A failed exec sends its errno up `report`.
[[noreturn]] void becomeEncoder(const char* program, char** argv, int input, int report,
                                pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the tool died before the line above
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, nullptr);
  if (dup2(input, STDIN_FILENO) >= 0) execve(program, argv, environ);
  const int failure = errno;
  (void)!write(report, &failure, sizeof failure);
  _exit(127);
}

// Starts ffmpeg with `input` as its standard input; returns 0 or an errno.
int spawnReadingFrom(int input, const VideoSettings& settings, pid_t& child) {
  auto arguments = ffmpegArguments(settings);
  auto argv = argvOf(arguments);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = getpid();
  child = fork();
  if (child == 0) becomeEncoder(settings.ffmpeg.c_str(), argv.data(), input, report[1], parent);
  const int forkError = errno;
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return forkError;
  }
  // Also here, so the group exists before the tool could signal it.
  setpgid(child, child);
  watchChildGroup(child);
  int execError = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == sizeof execError ? execError : 0;
}

}  // namespace

VideoEncoder::~VideoEncoder() {
  kill();
  closePipe();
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
    kill();
    closePipe();
    error = "cannot run " + settings.ffmpeg.string() + ": " + std::strerror(spawned);
    return false;
  }
  return true;
}

bool VideoEncoder::addFrame(const uint8_t* rgb, size_t bytes, std::string& error) {
  const uint8_t* data = rgb;
  size_t left = bytes;
  while (left > 0) {
    const ssize_t written = write(framePipe_, data, left);
    if (written < 0 && errno == EINTR && interruptingSignal() == 0) continue;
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
  if (child_ <= 0) return;
  ::kill(-child_, SIGKILL);
  std::string ignored;
  waitForExit(ignored);
}

bool VideoEncoder::waitForExit(std::string& error) {
  if (child_ <= 0) return true;
  // Waited for without reaping first, so the signal handler never kills a
  // group whose number the system has given to someone else.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  watchChildGroup(0);
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "ffmpeg could not encode " + settings_.name.string() +
          (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                             : " (ended by signal " + std::to_string(WTERMSIG(status)) + ")");
  return false;
}

void VideoEncoder::closePipe() {
  if (framePipe_ >= 0) close(framePipe_);
  framePipe_ = -1;
}

}  // namespace capture
