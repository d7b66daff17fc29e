// Running drifnox-capture (and ffmpeg's tools) as programs from a test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace capture_test {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct RunSettings {
  std::filesystem::path workingDir;             // empty: the test's own
  std::map<std::string, std::string> extraEnv;  // e.g. PATH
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

}  // namespace capture_test
