// The `drifnox` program of the SDL2 port: the player's options, then the
// intro on the SDL2 back end. Without options it is the intro as it always
// was: full screen, the media of the current directory, exit code 0 on every
// path of its own (a closed window among them); 128 + the signal's number
// when a signal ended it.
#include <cstdio>
#include <string>
#include <vector>

#include "drifnox_version.h"
#include "intro/run_intro.h"
#include "platform/sdl/sdl_device.h"
#include "programs/drifnox/player_options.h"
#include "programs/shared/media_folder.h"

namespace {

constexpr int kUsageStatus = 2;

int usageError(const std::string& reason) {
  std::fprintf(stderr, "drifnox: %s\n%s", reason.c_str(), sdl::playerUsageText());
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  using Outcome = sdl::ParsedPlayerCommandLine::Outcome;
  const auto parsed = sdl::parsePlayerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (parsed.outcome) {
    case Outcome::Help:
      std::printf("%s\n%s", sdl::playerUsageText(), sdl::playerHelpText());
      return 0;
    case Outcome::Version:
      std::printf("drifnox %s\n", DRIFNOX_VERSION);
      return 0;
    case Outcome::UsageError:
      return usageError(parsed.reason);
    case Outcome::Run:
      break;
  }
  std::string error;
  if (!platform::enterMediaFolder(platform::chooseMediaFolder(parsed.options.dir.string()),
                                  error)) {
    return usageError(error);
  }
  sdl::SdlDevice device(parsed.options.device);
  const int status = runIntro(device);
  // Ended by a signal: the status a shell expects of a process it ended.
  if (const int signal = device.endSignal()) return 128 + signal;
  return status;
}
