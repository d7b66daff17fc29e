// drifnox-media DIR [--ka FILE] [--lo FILE] [--tune FILE] [--fit cover|contain]
// writes the intro's pictures and tune into DIR: the user's own, converted
// with ffmpeg, or our generated samples. drifnox-media --check DIR explains
// what the intro will do with the files already there.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "drifnox_version.h"
#include "programs/media/ffmpeg_input.h"
#include "programs/media/media_check.h"
#include "programs/media/media_make.h"
#include "programs/media/media_options.h"
#include "programs/shared/file_set.h"
#include "programs/shared/interruption.h"
#include "programs/shared/staged_file.h"

namespace {

// After SIGINT, SIGTERM or SIGHUP: ffmpeg is gone, the temporary files and
// folders are removed; says so and ends by the signal.
void endIfInterrupted(const media::MediaOptions& options) {
  const int signal = shared::interruptingSignal();
  if (signal == 0) return;
  std::fprintf(stderr, "drifnox-media: %s: nothing written to %s\n",
               shared::interruptionMessage(signal), options.dir.c_str());
  shared::endBySignal(signal);
}

// A file to be written that is a symbolic link: refused, as no file is
// written through a link (programs/shared/staged_file.h).
std::optional<std::string> linkedOutput(const media::MediaOptions& options) {
  for (const std::string& name : media::filesToWrite(options)) {
    const std::filesystem::path target = std::filesystem::path(options.dir) / name;
    if (auto linked = shared::linkedOutput(target, target.string())) return linked;
  }
  return std::nullopt;
}

int writeMedia(const media::MediaOptions& options) {
  if (const auto linked = linkedOutput(options)) {
    std::fprintf(stderr, "drifnox-media: %s\n", linked->c_str());
    return 2;
  }
  std::vector<media::NamedFile> files;
  std::vector<std::string> errors;
  std::string error;
  const bool made = media::makeMedia(options, files, errors);
  endIfInterrupted(options);
  if (made && shared::writeAllOrNothing(options.dir, files, error)) {
    // A signal held while the files took their names comes now.
    if (const int signal = shared::interruptingSignal()) {
      std::fprintf(stderr, "drifnox-media: %s after %s was written\n",
                   shared::interruptionMessage(signal), options.dir.c_str());
      shared::endBySignal(signal);
    }
    for (const media::NamedFile& file : files) {
      std::printf("wrote %s: %s\n", (std::filesystem::path(options.dir) / file.name).c_str(),
                  file.made.c_str());
    }
    return 0;
  }
  endIfInterrupted(options);
  if (!error.empty()) errors.push_back(error);
  for (const std::string& e : errors) std::fprintf(stderr, "drifnox-media: %s\n", e.c_str());
  std::fprintf(stderr, "drifnox-media: nothing written to %s\n", options.dir.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  media::MediaOptions options;
  std::string error;
  if (!media::parseMediaOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "drifnox-media: %s\n%s(drifnox-media --help tells more)\n", error.c_str(),
                 media::mediaUsage());
    return 2;
  }
  switch (options.mode) {
    case media::MediaOptions::Mode::Help:
      std::printf("%s\n%s", media::mediaUsage(), media::mediaHelp());
      return 0;
    case media::MediaOptions::Mode::Version:
      std::printf("drifnox-media %s\n", DRIFNOX_VERSION);
      return 0;
    case media::MediaOptions::Mode::Check:
      return media::runCheck(options.dir, stdout);
    case media::MediaOptions::Mode::Write:
      break;
  }
  // Writing cleans up after itself when interrupted, and after the runs
  // that were killed before they could.
  shared::handleInterruptions();
  media::removeStaleTemporaries();
  return writeMedia(options);
}
