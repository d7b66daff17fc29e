// Running drifnox-capture (and ffmpeg's tools) as programs from a test.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace capture_test {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
};

struct RunSettings {
  std::filesystem::path workingDir;             // empty: the test's own
  std::map<std::string, std::string> extraEnv;  // e.g. PATH
  std::vector<int> ignoredSignals;              // as nohup leaves SIGHUP
  uint64_t fileSizeLimit = 0;                   // bytes a file may grow to; 0: none
};

// A program running in the background, for tests that signal it mid-run.
// Killed and waited for if the test ends first.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const RunSettings& settings = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end and collects the output.
  ProgramRun wait();

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

// Runs the program with the arguments (no shell) and collects its output.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunSettings& settings = {});

// Runs the drifnox-capture under test.
ProgramRun runCapture(const std::vector<std::string>& arguments, const RunSettings& settings = {});

// Whether `name` is an executable in a folder of $PATH.
bool onPath(const std::string& name);

std::vector<uint8_t> readBytes(const std::filesystem::path& path);

// The file names in the folder, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& dir);

// Polls the condition every few milliseconds; false if it never held.
bool waitUntil(const std::function<bool()>& condition, double seconds);

// Whether the process exists and is not a zombie.
bool processRuns(pid_t pid);

// The processes whose command line mentions `text`.
std::vector<pid_t> processesMentioning(const std::string& text);

}  // namespace capture_test
