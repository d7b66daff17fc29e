/*
 * Runs a child program and serves its three standard streams from one thread. runProgram makes a
 * Pipe for each, starts the child, then loops on poll: output goes to the callback, error text to
 * a bounded tail, and input is fed by feedInput as room appears. A signal, the time limit or the
 * callback ends the child through one shared stop step, after which the loop goes on draining the
 * pipes before the child is waited for.
 */
#include "programs/shared/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "programs/shared/child_process.h"
#include "programs/shared/interruption.h"

namespace shared {
namespace {

constexpr size_t kKeptErrorBytes = 64 * 1024;

std::string systemError(const std::string& what, int code) {
  return what + ": " + std::strerror(code);
}

// Reads what is there on `fd` into `buffer`; false at the end of the pipe.
bool readSome(int fd, std::vector<uint8_t>& buffer, ssize_t& got) {
  do {
    got = read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  return got > 0;
}

// Owns both ends of a pipe. An end is -1 once closed, so closing twice does no harm, and poll
// skips a negative descriptor.
class Pipe {
 public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool made() const { return ends_[0] >= 0; }
  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }
  void closeRead() { closeEnd(0); }
  void closeWrite() { closeEnd(1); }

 private:
  void closeEnd(int which) {
    if (ends_[which] >= 0) close(ends_[which]);
    ends_[which] = -1;
  }
  int ends_[2];
};

void keepTail(std::string& kept, const uint8_t* data, size_t size) {
  kept.append(reinterpret_cast<const char*>(data), size);
  if (kept.size() > kKeptErrorBytes) kept.erase(0, kept.size() - kKeptErrorBytes);
}

// The program's standard input and how much of it is written.
struct Exchange {
  Pipe* input;
  const std::vector<uint8_t>* inputBytes;
  size_t written = 0;
};

// Writes what the program's standard input takes now; closes it when all
// is written or the program has stopped reading.
void feedInput(Exchange& x) {
  const size_t left = x.inputBytes->size() - x.written;
  const ssize_t wrote =
      left > 0 ? write(x.input->writeEnd(), x.inputBytes->data() + x.written, left) : 0;
  if (wrote > 0) x.written += static_cast<size_t>(wrote);
  const bool retry = wrote < 0 && (errno == EINTR || errno == EAGAIN);
  // An empty input ends here too: nothing is left, wrote is 0, and the end is closed on the first
  // call.
  if (x.written == x.inputBytes->size() || (wrote < 0 && !retry)) x.input->closeWrite();
}

// Milliseconds to wait in poll: until the deadline, or for ever without one.
int pollTimeout(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  if (!deadline) return -1;
  // Rounded up: 0.4 ms left must become 1, since a wait of 0 can return at once with nothing
  // ready, which runProgram takes for the limit passed.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60 * 60 * 1000));
}

}  // namespace

ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::function<bool(const uint8_t*, size_t)>& onOutput,
                         const std::vector<uint8_t>* input, const ProgramLimits& limits) {
  ProgramResult result;
  Pipe inputPipe, output, errors;
  if (!inputPipe.made() || !output.made() || !errors.made()) {
    result.failure = systemError("cannot make a pipe", errno);
    return result;
  }
  ChildProcess child;
  ChildSettings settings;
  settings.input = input ? inputPipe.readEnd() : -1;
  settings.output = output.writeEnd();
  settings.errors = errors.writeEnd();
  settings.folder = limits.folder;
  const int failure = child.start(program, arguments, settings);
  // Our copies of the child's ends must go: while a write end stays open here, reading output or
  // errors never reaches the end and the loop below would not finish.
  inputPipe.closeRead();
  output.closeWrite();
  errors.closeWrite();
  if (!input) inputPipe.closeWrite();
  if (failure != 0) {
    result.failure = systemError("cannot run " + program.string(), failure);
    return result;
  }
  result.started = true;
  // A blocking write larger than the pipe's free room could hang us while the child waits for its
  // own full output to be read.
  if (input) fcntl(inputPipe.writeEnd(), F_SETFL, O_NONBLOCK);
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (limits.timeLimit) deadline = std::chrono::steady_clock::now() + *limits.timeLimit;

  Exchange x{&inputPipe, input, 0};
  std::vector<uint8_t> buffer(1 << 16);
  bool stopped = false;
  // Stops the program; what it wrote is still read to the pipes' end.
  const auto stop = [&] {
    stopped = true;
    inputPipe.closeWrite();
    child.kill();
  };
  while (output.readEnd() >= 0 || errors.readEnd() >= 0) {
    pollfd fds[3] = {{output.readEnd(), POLLIN, 0},
                     {errors.readEnd(), POLLIN, 0},
                     {inputPipe.writeEnd(), POLLOUT, 0}};
    // Once stopped, the deadline no longer counts; only the pipes' end is awaited.
    const int ready = poll(fds, 3, stopped ? -1 : pollTimeout(deadline));
    if (ready < 0 && errno != EINTR) {
      result.failure = systemError("cannot wait for " + program.string(), errno);
      stop();
      break;
    }
    if (!stopped && interruptingSignal() != 0) {
      result.interruptedBy = interruptingSignal();
      result.failure = interruptionMessage(result.interruptedBy);
      stop();
    }
    // poll returns 0 only when it had a timeout, so timeLimit is set here. Whole seconds are
    // shown: 1500 ms reads as 1 s.
    if (!stopped && ready == 0) {
      result.timedOut = true;
      result.failure = program.filename().string() + " ran past its time limit of " +
                       std::to_string(limits.timeLimit->count() / 1000) + " s and was stopped";
      stop();
    }
    if (ready <= 0) continue;
    ssize_t got = 0;
    // Any event leads to a read, a hang-up included, since the read is what finds the end of the
    // pipe.
    if (fds[0].revents != 0) {
      if (!readSome(output.readEnd(), buffer, got)) {
        output.closeRead();
      } else if (!stopped && !onOutput(buffer.data(), static_cast<size_t>(got))) {
        // Refused output leaves failure empty: the caller knows why it returned false.
        stop();
      }
    }
    if (fds[1].revents != 0) {
      if (!readSome(errors.readEnd(), buffer, got)) {
        errors.closeRead();
      } else {
        keepTail(result.errors, buffer.data(), static_cast<size_t>(got));
      }
    }
    // stop() above may have closed the input after poll filled fds, hence the second test.
    if (fds[2].revents != 0 && inputPipe.writeEnd() >= 0) feedInput(x);
  }
  // The handler may have killed the program before poll saw the signal.
  if (!stopped && interruptingSignal() != 0) {
    result.interruptedBy = interruptingSignal();
    result.failure = interruptionMessage(result.interruptedBy);
  }
  const ChildExit exit = child.wait();
  result.exitCode = exit.exited ? exit.code : -1;
  return result;
}

}  // namespace shared
