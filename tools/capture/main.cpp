// drifnox-capture: runs the unchanged intro on the headless device and writes
// what the screen shows and what is heard, frame by frame, at any speed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media_folder.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_outputs.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/progress_meter.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int usageError(const std::string& reason) {
  std::fprintf(stderr, "%sdrifnox-capture: %s\n", capture::usageText(), reason.c_str());
  return kExitUsage;
}

void report(const std::string& error) {
  std::fprintf(stderr, "drifnox-capture: %s\n", error.c_str());
}

int failed(const std::string& error) {
  report(error);
  return kExitFailed;
}

// Output paths stay where the tool was started when the show runs elsewhere.
void makeOutputsAbsolute(capture::CaptureOptions& options) {
  for (auto* path : {&options.pngDir, &options.wav, &options.video, &options.sheet}) {
    // An empty path means the output is off, so it has to stay empty.
    if (!path->empty()) *path = std::filesystem::absolute(*path);
  }
}

// Moves the whole process: relative paths used after this are looked up in the show's directory.
// An empty `dir` stays where the tool was started.
bool enterShowDirectory(const std::filesystem::path& dir, std::string& error) {
  if (dir.empty()) return true;
  std::error_code failure;
  std::filesystem::current_path(dir, failure);
  if (failure) error = "cannot run in " + dir.string() + ": " + failure.message();
  return !failure;
}

// The order matters: output paths are made absolute and opened while still in the starting folder,
// then the process moves to the show's directory, and only there does start() prepare the video.
int runTool(capture::CaptureOptions options) {
  makeOutputsAbsolute(options);
  options.dir = platform::chooseMediaFolder(options.dir.string());
  std::string error;
  if (!options.dir.empty() && !std::filesystem::is_directory(options.dir)) {
    return failed("cannot run in " + options.dir.string() + ": not a directory");
  }
  capture::CaptureOutputs outputs;
  if (!outputs.open(options, error)) return failed(error);
  if (!enterShowDirectory(options.dir, error) || !outputs.start(error)) return failed(error);
  capture::ProgressMeter progress(options.frames, capture::ProgressMeter::stderrIsTerminal());
  capture::runShow({options.frames, options.rate}, outputs.handlers(), &progress, error);
  std::string finishError;
  // Runs even when the show failed, so that the outputs are still completed. Its own error string
  // leaves the show's error intact, and both are reported.
  const bool finished = outputs.finish(finishError);
  if (!error.empty()) report(error);
  if (!finished) report(finishError);
  // A show that stopped with an error gives exit code 1 even if the files were completed well.
  return error.empty() && finished ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = capture::parseCommandLine(arguments);
  using Outcome = capture::ParsedCommandLine::Outcome;
  if (parsed.outcome == Outcome::UsageError) return usageError(parsed.reason);
  if (parsed.outcome == Outcome::Help) {
    // Help that was asked for goes to stdout with exit code 0; usageError prints to stderr and
    // gives 2.
    std::printf("%s\n%s", capture::usageText(), capture::optionsText());
    return 0;
  }
  return runTool(parsed.options);
}
