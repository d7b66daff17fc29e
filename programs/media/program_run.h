// Running another program (ffmpeg) with its standard output read as it comes
// and its standard error kept for the message if it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace media {

// The first executable file called `name` in the folders of $PATH.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

struct ProgramResult {
  bool started = false;
  int exitCode = -1;    // -1 when it did not exit normally (or never ran)
  std::string errors;   // what it wrote on standard error (the last 64 KiB)
  std::string failure;  // why it could not be run or read, when it could not
};

// Runs `program` with `arguments` (argv[1] on). Its standard input is
// `input` when given (written as the program reads it), else empty.
// `onOutput` gets standard output in pieces as they arrive; when it returns
// false the program is stopped. Waits for the program to end.
ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::function<bool(const uint8_t* data, size_t size)>& onOutput,
                         const std::vector<uint8_t>* input = nullptr);

}  // namespace media
