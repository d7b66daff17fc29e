// Where `drifnox` reads its three media files. The intro opens them by name
// in the current directory, so the player enters the chosen folder before the
// intro starts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sdl/player_options.h"

namespace sdl {

// The one place that decides the media folder: --dir when given, else the
// current directory (an empty path: stay where the program was started).
std::filesystem::path chooseMediaFolder(const PlayerOptions& options);

// Makes `folder` the current directory (nothing to do for an empty path).
// False with the reason when it is not a folder that can be entered.
bool enterMediaFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace sdl
