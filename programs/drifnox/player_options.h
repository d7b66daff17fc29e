// The command line of the Linux `drifnox`: the port's own options around an
// intro that takes none.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/device_settings.h"
#include "programs/shared/command_line.h"

namespace sdl {

constexpr int kHighestShowRate = 1000;
constexpr int kHighestDisplay = 63;

struct PlayerOptions {
  std::filesystem::path dir;  // empty when --dir is not given
  DeviceSettings device;
};

using ParsedPlayerCommandLine = shared::ParsedLine<PlayerOptions>;

// The usage lines, ending in a newline.
const char* playerUsageText();
// What the program does and one line about each option, for --help.
const char* playerHelpText();

// Reads the arguments after the program name, by the programs' one
// convention (programs/shared/command_line.h).
ParsedPlayerCommandLine parsePlayerCommandLine(const std::vector<std::string>& arguments);

}  // namespace sdl
