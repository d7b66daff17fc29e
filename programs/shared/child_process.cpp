#include "programs/shared/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "programs/shared/interruption.h"

extern char** environ;

namespace shared {
namespace {

bool isExecutableFile(const std::filesystem::path& candidate) {
  struct stat info {};
  return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(candidate.c_str(), X_OK) == 0;
}

// Puts `fd` at `target` in the child, open across the exec.
bool place(int fd, int target) {
  if (fd == target) return fcntl(fd, F_SETFD, 0) == 0;
  return dup2(fd, target) == target;
}

// The child's side of the fork: only async-signal-safe calls, as the parent
// may have other threads. A failed step sends its errno up `report`.
[[noreturn]] void becomeChild(const char* program, char** argv, const ChildSettings& settings,
                              int input, int report, pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent died before the line above
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &byDefault, nullptr);
  const bool placed = place(input, STDIN_FILENO) &&
                      (settings.output < 0 || place(settings.output, STDOUT_FILENO)) &&
                      (settings.errors < 0 || place(settings.errors, STDERR_FILENO));
  if (placed && (settings.folder.empty() || chdir(settings.folder.c_str()) == 0)) {
    execve(program, argv, environ);
  }
  const int failure = errno;
  (void)!write(report, &failure, sizeof failure);
  _exit(127);
}

}  // namespace

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    return isExecutableFile(name) ? std::optional<std::filesystem::path>(name) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view folders = path;
  for (;;) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : std::string(folder)) / name;
    if (isExecutableFile(candidate)) {
      std::error_code ignored;
      return std::filesystem::absolute(candidate, ignored);
    }
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

ChildProcess::~ChildProcess() {
  kill();
}

int ChildProcess::start(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments, const ChildSettings& settings) {
  kill();
  // A write to a pipe the child has closed must fail with EPIPE, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int input = settings.input >= 0 ? settings.input : open("/dev/null", O_RDONLY | O_CLOEXEC);
  int report[2];
  if (input < 0 || pipe2(report, O_CLOEXEC) != 0) {
    const int failure = errno;
    if (input >= 0 && input != settings.input) close(input);
    return failure;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) becomeChild(program.c_str(), argv.data(), settings, input, report[1], parent);
  const int forkError = errno;
  close(report[1]);
  if (input != settings.input) close(input);
  if (child < 0) {
    close(report[0]);
    return forkError;
  }
  pid_ = child;
  // Also here, so the group exists before we could signal it.
  setpgid(child, child);
  watchChildGroup(child);
  int execError = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got != sizeof execError) return 0;
  wait();
  return execError;
}

ChildExit ChildProcess::wait() {
  ChildExit exit;
  if (pid_ <= 0) return exit;
  // Waited for without reaping first, so the signal handler never kills a
  // group whose number the system has given to someone else.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  watchChildGroup(0);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  exit.exited = WIFEXITED(status);
  exit.code = exit.exited ? WEXITSTATUS(status) : -1;
  exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return exit;
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  wait();
}

std::string describeExit(const ChildExit& exit) {
  return exit.exited ? "exit status " + std::to_string(exit.code)
                     : "ended by signal " + std::to_string(exit.signal);
}

}  // namespace shared
