#include "programs/capture/frame_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "programs/shared/staged_file.h"
#include "programs/shared/stale_staging.h"

namespace capture {
namespace {

std::string cannot(const char* doing, const std::filesystem::path& path, const std::string& why) {
  return std::string("cannot ") + doing + " " + path.string() + ": " + why;
}

// The folder and those of its parents that do not exist yet, deepest first.
std::vector<std::filesystem::path> missingFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code ignored;
  for (auto path = folder; !path.empty() && !std::filesystem::exists(path, ignored);
       path = path.parent_path()) {
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  return missing;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end;
       it.increment(failure)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Why the frame at `target` may not be replaced, or nothing: only a regular
// file (or nothing) may be in its place.
std::optional<std::string> cannotReplace(const std::filesystem::path& target) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return cannot("write", target,
                S_ISLNK(info.st_mode) ? "it is a symbolic link, and no file is written through one"
                : S_ISDIR(info.st_mode) ? "it is a directory"
                                        : "it is not a regular file");
}

constexpr const char* kStagingPrefix = ".drifnox-capture-";

}  // namespace

std::string pngName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return name;
}

FrameFolder::~FrameFolder() {
  discard();
}

bool FrameFolder::create(const std::filesystem::path& folder, std::string& error) {
  folder_ = folder;
  const auto missing = missingFolders(folder);
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) {
    error = cannot("create", folder, failure.message());
    return false;
  }
  made_ = missing;
  shared::removeStaleStaging(folder, kStagingPrefix);
  std::string pattern = (folder / shared::stagingPattern(kStagingPrefix)).string();
  if (!mkdtemp(pattern.data())) {
    error = cannot("write into", folder, std::strerror(errno));
    discard();
    return false;
  }
  staging_ = pattern;
  return true;
}

bool FrameFolder::commit(std::string& error) {
  if (staging_.empty()) return true;
  const auto names = namesIn(staging_);
  // Every frame checked and on its disk before the first one replaces
  // anything, so a frame that cannot go in changes no file.
  for (const auto& name : names) {
    if (auto why = cannotReplace(folder_ / name)) {
      error = *why;
      return false;
    }
    if (!shared::syncFile(staging_ / name)) {
      error = cannot("write", folder_ / name, std::strerror(errno));
      return false;
    }
  }
  for (const auto& name : names) {
    if (std::rename((staging_ / name).c_str(), (folder_ / name).c_str()) != 0) {
      error = cannot("write", folder_ / name, std::strerror(errno));
      return false;
    }
  }
  if (!shared::syncFolder(folder_)) {
    error = cannot("write into", folder_, std::strerror(errno));
    return false;
  }
  rmdir(staging_.c_str());
  staging_.clear();
  made_.clear();
  return true;
}

void FrameFolder::discard() {
  if (!staging_.empty()) {
    for (const auto& name : namesIn(staging_)) unlink((staging_ / name).c_str());
    rmdir(staging_.c_str());
    staging_.clear();
  }
  // Only folders left empty go: rmdir refuses any other.
  for (const auto& folder : made_) rmdir(folder.c_str());
  made_.clear();
}

}  // namespace capture
