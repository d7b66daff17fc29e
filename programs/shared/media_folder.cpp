/*
 * Settles which folder the show is read from, then moves the process there. chooseMediaFolder
 * returns a path without reporting any trouble; enterMediaFolder is the step that checks it and
 * gives the user a reason, so a bad choice surfaces there.
 */
#include "programs/shared/media_folder.h"

#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

// One of the names is enough; a name that cannot be looked up counts as absent.
bool holdsAnyMedia(const fs::path& folder) {
  std::error_code ignored;
  for (const char* name : {"ka.jp", "lo.jp", "music.ogg"}) {
    if (fs::exists(folder / name, ignored)) return true;
  }
  return false;
}

fs::path runningExecutable() {
  std::error_code failure;
  fs::path executable = fs::read_symlink("/proc/self/exe", failure);
  return failure ? fs::path{} : executable;
}

}  // namespace

fs::path installedMediaFolder(const fs::path& executable) {
  if (executable.empty()) return {};
  // DRIFNOX_MEDIA_FROM_BIN is the install tree's media folder relative to its
  // programs' folder, e.g. ../share/drifnox/media.
  const fs::path folder = executable.parent_path() / DRIFNOX_MEDIA_FROM_BIN;
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored) || !holdsAnyMedia(folder)) return {};
  // Turns /usr/bin/../share/drifnox/media into /usr/share/drifnox/media.
  return folder.lexically_normal();
}

fs::path chooseMediaFolder(const std::string& dirOption) {
  // Taken as given, even without media in it, so a mistyped folder is reported on entry rather
  // than replaced by another.
  if (!dirOption.empty()) return dirOption;
  if (holdsAnyMedia(".")) return ".";
  const fs::path installed = installedMediaFolder(runningExecutable());
  return installed.empty() ? fs::path{"."} : installed;
}

bool enterMediaFolder(const fs::path& folder, std::string& error) {
  std::error_code failure;
  if (!fs::is_directory(folder, failure)) {
    error = "cannot read the media from " + folder.string() + ": not a folder";
    return false;
  }
  fs::current_path(folder, failure);
  if (failure) error = "cannot read the media from " + folder.string() + ": " + failure.message();
  return !failure;
}

}  // namespace platform
