/*
 * Starts programs with fork and exec, their output going to temporary files, and offers tests
 * helpers for files, polling and /proc. The constructor opens the files and forks; the child sets
 * itself up and never returns, while wait() reaps it and reads both files back. Files rather than
 * pipes mean that a talkative child cannot block while the parent sits in waitpid. A positive pid_
 * marks a child not yet reaped, and wait() resets it so that the destructor leaves that number
 * alone.
 */
#include "tests/programs/capture/tool_runner.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace capture_test {
namespace {

// Parent and child share the file offset, which the child's writes have moved to the end, hence
// the rewind.
std::string readAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

// Failures leave through _exit, so the parent's buffered output and exit handlers do not run a
// second time in the child. The test sees 126 for a failed chdir and 127 for a failed exec.
[[noreturn]] void execInChild(const std::string& program, const std::vector<std::string>& arguments,
                              const RunSettings& settings, std::FILE* out, std::FILE* err) {
  if (!settings.workingDir.empty() && chdir(settings.workingDir.c_str()) != 0) _exit(126);
  // Must precede execvp, which looks up a bare program name in the PATH set here.
  for (const auto& [name, value] : settings.extraEnv) setenv(name.c_str(), value.c_str(), 1);
  // The test decides what the program's signals do, not whoever ran the test.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  // Ignored signals stay ignored across exec, so this has to follow the loop that restores the
  // defaults.
  for (int signal : settings.ignoredSignals) std::signal(signal, SIG_IGN);
  // The signal mask also survives exec; a blocked signal would otherwise never reach the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (settings.fileSizeLimit > 0) {
    // A write past the limit then fails with EFBIG, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{settings.fileSizeLimit, settings.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  dup2(fileno(out), STDOUT_FILENO);
  dup2(fileno(err), STDERR_FILENO);
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const RunSettings& settings)
    : out_(std::tmpfile()), err_(std::tmpfile()) {
  pid_ = fork();
  if (pid_ == 0) execInChild(program, arguments, settings, out_, err_);
}

StartedProgram::~StartedProgram() {
  // The check also covers a failed fork: kill with -1 would signal every process it may.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::fclose(out_);
  std::fclose(err_);
}

ProgramRun StartedProgram::wait() {
  ProgramRun run;
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  pid_ = -1;
  run.out = readAll(out_);
  run.err = readAll(err_);
  return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunSettings& settings) {
  return StartedProgram(program, arguments, settings).wait();
}

ProgramRun runCapture(const std::vector<std::string>& arguments, const RunSettings& settings) {
  return runProgram(DRIFNOX_CAPTURE_EXE, arguments, settings);
}

bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current folder.
    const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool waitUntil(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // 0 seconds.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool processRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "pid (name) S ...": the state follows the last parenthesis.
  const size_t close = line.rfind(')');
  // In "12 (a) b) S 1" the last parenthesis is followed by a space and then the state S. Searching
  // from the end is needed because the name may itself contain parentheses.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<pid_t> processesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code failure;
  for (std::filesystem::directory_iterator it("/proc", failure), end; !failure && it != end;
       it.increment(failure)) {
    const std::string name = it->path().filename().string();
    // Only names made of digits are processes; this also keeps stoi from throwing on the others.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(it->path() / "cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const pid_t pid = std::stoi(name);
    // The test's own command line may hold the text, so it is left out.
    if (line.find(text) != std::string::npos && pid != getpid() && processRuns(pid)) {
      found.push_back(pid);
    }
  }
  return found;
}

}  // namespace capture_test
