/*
 * Finds a program on PATH and runs it with its standard streams on pipes, optionally feeding it
 * input. One poll loop does all the traffic: output goes to the caller's callback in pieces, the
 * end of the error text is kept for messages, and input is written as the program takes it. The
 * loop ends when both output pipes have closed, and only then is the child waited for. Pipe closes
 * its ends on destruction, but several must be closed earlier, because an end left open hides the
 * end of a stream from the other side.
 */
#include "programs/media/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace media {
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

// Owns both ends, with -1 for an end that is closed or was never made. Closing twice is harmless,
// and copying is barred because two owners would close the same descriptor.
class Pipe {
 public:
  Pipe() {
    // O_CLOEXEC keeps the original ends out of the child; the copies that dup2 puts on its
    // standard streams don't carry the flag.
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

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const Pipe* input, const Pipe& output, const Pipe& errors, int& failure) {
  // argv points into these strings, so the list is complete before the first pointer is taken and
  // lives until the spawn returns.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, input->readEnd(), STDIN_FILENO);
  } else {
    // With no input the program reads an immediate end of file instead of our own standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.writeEnd(), STDERR_FILENO);
  pid_t child = -1;
  // Takes the path as it stands, without a search of PATH. The error comes back as the return
  // value, not in errno.
  failure = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failure == 0 ? child : -1;
}

void keepTail(std::string& kept, const uint8_t* data, size_t size) {
  kept.append(reinterpret_cast<const char*>(data), size);
  // Drops the oldest bytes: 60 KiB kept plus 10 KiB new loses the first 6 KiB.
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
  // Empty input closes at once, as nothing is left to write. A full pipe (EAGAIN) keeps the end
  // open for the next round; another error, such as EPIPE, gives up on the rest.
  if (x.written == x.inputBytes->size() || (wrote < 0 && !retry)) x.input->closeWrite();
}

}  // namespace

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  const std::string folders = path;
  size_t start = 0;
  // The <= lets a trailing colon count as one last empty entry, which, like any empty entry in
  // PATH, means the current folder.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : folder) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::function<bool(const uint8_t*, size_t)>& onOutput,
                         const std::vector<uint8_t>* input) {
  ProgramResult result;
  // A program that stops reading its input must not end us with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe inputPipe, output, errors;
  if (!inputPipe.made() || !output.made() || !errors.made()) {
    result.failure = systemError("cannot make a pipe", errno);
    return result;
  }
  int failure = 0;
  const pid_t child =
      spawn(program, arguments, input ? &inputPipe : nullptr, output, errors, failure);
  // The child has its own copies by now. If we kept these write ends, our reads would never see
  // the end of its output.
  inputPipe.closeRead();
  output.closeWrite();
  errors.closeWrite();
  if (!input) inputPipe.closeWrite();
  if (child < 0) {
    result.failure = systemError("cannot run " + program.string(), failure);
    return result;
  }
  result.started = true;
  // A blocking write could hang both sides: we would wait for the program to read while it waits
  // for us to empty its output.
  if (input) fcntl(inputPipe.writeEnd(), F_SETFL, O_NONBLOCK);

  Exchange x{&inputPipe, input, 0};
  std::vector<uint8_t> buffer(1 << 16);
  bool stopped = false;
  // Closed ends are -1, which poll skips, reporting no events for them.
  while (output.readEnd() >= 0 || errors.readEnd() >= 0) {
    pollfd fds[3] = {{output.readEnd(), POLLIN, 0},
                     {errors.readEnd(), POLLIN, 0},
                     {inputPipe.writeEnd(), POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      result.failure = systemError("cannot wait for " + program.string(), errno);
      kill(child, SIGTERM);
      break;
    }
    ssize_t got = 0;
    // Any event leads to a read, not just POLLIN: a hang-up without data must reach the read that
    // returns 0 and closes the end.
    if (fds[0].revents != 0) {
      if (!readSome(output.readEnd(), buffer, got)) {
        output.closeRead();
      } else if (!stopped && !onOutput(buffer.data(), static_cast<size_t>(got))) {
        // After a refusal the callback isn't called again, but output is still drained until the
        // pipe closes, so the program can't block on it while ending.
        stopped = true;
        inputPipe.closeWrite();
        kill(child, SIGTERM);
      }
    }
    if (fds[1].revents != 0) {
      if (!readSome(errors.readEnd(), buffer, got)) {
        errors.closeRead();
      } else {
        keepTail(result.errors, buffer.data(), static_cast<size_t>(got));
      }
    }
    // The end is checked again because the callback's refusal may have closed it since poll
    // returned.
    if (fds[2].revents != 0 && inputPipe.writeEnd() >= 0) feedInput(x);
  }
  int status = 0;
  // Also reached after a failed poll, so the child isn't left a zombie.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit status and gets -1, which callers testing for 0 take
  // as failure.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace media
