/*
 * Makes the --dir folder the process's current directory, so relative opens afterwards resolve
 * inside it.
 */
#include "platform/sdl/media_folder.h"

#include <system_error>

namespace sdl {

std::filesystem::path chooseMediaFolder(const PlayerOptions& options) {
  return options.dir;
}

bool enterMediaFolder(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code failure;
  // The error_code overload doesn't throw: a path that can't be examined gives false and is
  // reported the same way.
  if (!std::filesystem::is_directory(folder, failure)) {
    error = "cannot read the media from " + folder.string() + ": not a folder";
    return false;
  }
  std::filesystem::current_path(folder, failure);
  if (failure) error = "cannot read the media from " + folder.string() + ": " + failure.message();
  return !failure;
}

}  // namespace sdl
