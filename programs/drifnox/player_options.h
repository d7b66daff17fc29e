// The command line of the Linux `drifnox`: the port's own options around an
// intro that takes none.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/device_settings.h"

namespace sdl {

constexpr int kHighestShowRate = 1000;
constexpr int kHighestDisplay = 63;

struct PlayerOptions {
  std::filesystem::path dir;  // empty when --dir is not given
  DeviceSettings device;
};

struct ParsedPlayerCommandLine {
  enum class Outcome { Run, Help, Version, UsageError };
  Outcome outcome = Outcome::Run;
  PlayerOptions options;
  std::string reason;  // why it is a usage error
};

// The usage lines, ending in a newline.
const char* playerUsageText();
// What the program does and one line about each option, for --help.
const char* playerHelpText();

// Reads the arguments after the program name. Options take their value as
// the next argument or after "=" (--dir=DIR).
ParsedPlayerCommandLine parsePlayerCommandLine(const std::vector<std::string>& arguments);

}  // namespace sdl
