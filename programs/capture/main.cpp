// drifnox-capture: runs the unchanged intro on the headless device and writes
// what the screen shows and what is heard, frame by frame, at any speed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drifnox_version.h"
#include "programs/capture/capture_options.h"
#include "programs/capture/capture_outputs.h"
#include "programs/capture/capture_run.h"
#include "programs/capture/interruption.h"
#include "programs/capture/output_clash.h"
#include "programs/capture/progress_meter.h"
#include "programs/shared/media_folder.h"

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

// Output paths stay where the tool was started when the show runs elsewhere,
// and name the files themselves rather than links to them.
void makeOutputsAbsolute(capture::CaptureOptions& options) {
  for (auto* path : {&options.pngDir, &options.wav, &options.video, &options.sheet}) {
    std::error_code ignored;
    if (!path->empty())
      *path = std::filesystem::weakly_canonical(std::filesystem::absolute(*path), ignored);
  }
}

std::filesystem::path mediaDirOf(const capture::CaptureOptions& options) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(options.dir.empty()
                                               ? std::filesystem::current_path()
                                               : std::filesystem::absolute(options.dir),
                                           ignored);
}

bool enterShowDirectory(const std::filesystem::path& dir, std::string& error) {
  if (dir.empty()) return true;
  std::error_code failure;
  std::filesystem::current_path(dir, failure);
  if (failure) error = "cannot run in " + dir.string() + ": " + failure.message();
  return !failure;
}

// A run stopped by a signal removes what it staged and ends by that signal.
void endIfInterrupted(capture::CaptureOutputs& outputs) {
  const int signal = capture::interruptingSignal();
  if (signal == 0) return;
  outputs.abandon();
  report(std::string(capture::interruptionMessage(signal)) + ": no file was changed");
  capture::endBySignal(signal);
}

int runTool(capture::CaptureOptions options) {
  makeOutputsAbsolute(options);
  options.dir = platform::chooseMediaFolder(options.dir.string());
  if (const auto clash = capture::findOutputClash(options, mediaDirOf(options))) {
    return usageError(*clash);
  }
  std::string error;
  if (!options.dir.empty() && !std::filesystem::is_directory(options.dir)) {
    return failed("cannot run in " + options.dir.string() + ": not a directory");
  }
  capture::CaptureOutputs outputs;
  const bool opened = outputs.open(options, error) && enterShowDirectory(options.dir, error) &&
                      outputs.start(error);
  endIfInterrupted(outputs);
  if (!opened) return failed(error);
  capture::ProgressMeter progress(options.frames, capture::ProgressMeter::stderrIsTerminal());
  capture::runShow({options.frames, options.rate}, outputs.handlers(), &progress, error);
  std::string finishError;
  const bool finished = error.empty() && outputs.finish(finishError);
  endIfInterrupted(outputs);
  if (!error.empty()) return failed(error);
  if (!finished) return failed(finishError);
  // Moved into place all together, or (after a failed move) as far as it got:
  // a signal now waits until the outputs are where they belong.
  const capture::InterruptionsHeld held;
  if (!outputs.commit(error)) return failed(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  capture::handleInterruptions();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = capture::parseCommandLine(arguments);
  using Outcome = capture::ParsedCommandLine::Outcome;
  if (parsed.outcome == Outcome::UsageError) return usageError(parsed.reason);
  if (parsed.outcome == Outcome::Help) {
    std::printf("%s\n%s", capture::usageText(), capture::optionsText());
    return 0;
  }
  if (parsed.outcome == Outcome::Version) {
    std::printf("drifnox-capture %s\n", DRIFNOX_VERSION);
    return 0;
  }
  return runTool(parsed.options);
}
