// Running another program to its end (ffmpeg, ffprobe) with its standard
// output read as it comes and its standard error kept for the message if it
// fails: a ChildProcess (child_process.h) fed and read through pipes, within
// a time limit when one is given.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shared {

struct ProgramResult {
  bool started = false;
  int exitCode = -1;      // -1 when it did not exit normally (or never ran)
  bool timedOut = false;  // killed for running past the time limit
  int interruptedBy = 0;  // killed because this signal came (interruption.h)
  std::string errors;     // what it wrote on standard error (the last 64 KiB)
  std::string failure;    // why it could not be run or read, when it could not
};

struct ProgramLimits {
  // Past this the program is killed; none: it may take as long as it likes.
  std::optional<std::chrono::milliseconds> timeLimit;
  // The program's current folder; empty for ours.
  std::filesystem::path folder;
};

// Runs `program` with `arguments` (argv[1] on). Its standard input is
// `input` when given (written as the program reads it), else empty.
// `onOutput` gets standard output in pieces as they arrive; when it returns
// false the program is stopped. Waits for the program to end, to be killed
// past the time limit or by an interrupting signal.
ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::function<bool(const uint8_t* data, size_t size)>& onOutput,
                         const std::vector<uint8_t>* input = nullptr,
                         const ProgramLimits& limits = {});

}  // namespace shared
