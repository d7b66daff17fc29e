/*
 * Collects files in a temporary folder inside the target, so that each reaches its final place by
 * a rename rather than a copy. create records the folders it had to make, and commit empties both
 * records once all files are moved. discard, which the destructor also runs, works from those
 * records and so does nothing after a complete commit.
 */
#include "programs/capture/frame_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace capture {
namespace {

std::string cannot(const char* doing, const std::filesystem::path& path, const std::string& why) {
  return std::string("cannot ") + doing + " " + path.string() + ": " + why;
}

// The folder and those of its parents that do not exist yet, deepest first.
std::vector<std::filesystem::path> missingFolders(const std::filesystem::path& folder) {
  // With only /a present, /a/b/c gives /a/b/c, then /a/b; discard needs this order, as a parent is
  // empty only after its child is gone.
  std::vector<std::filesystem::path> missing;
  std::error_code ignored;
  for (auto path = folder; !path.empty() && !std::filesystem::exists(path, ignored);
       path = path.parent_path()) {
    missing.push_back(path);
    // The root is its own parent, so without this a root that fails the check would loop forever.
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
  // Directory iteration has no set order; zero-padded frame names sort by number up to 999999.
  std::sort(names.begin(), names.end());
  return names;
}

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
  // Taken before create_directories, after which nothing would be missing.
  const auto missing = missingFolders(folder);
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) {
    error = cannot("create", folder, failure.message());
    return false;
  }
  made_ = missing;
  std::string pattern = (folder / ".drifnox-capture-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = cannot("write into", folder, std::strerror(errno));
    discard();
    return false;
  }
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  staging_ = pattern;
  return true;
}

bool FrameFolder::commit(std::string& error) {
  if (staging_.empty()) return true;
  for (const auto& name : namesIn(staging_)) {
    // Replaces a file of the same name. On failure, files already moved stay, and staging_ stays
    // set so that discard can remove the rest.
    if (std::rename((staging_ / name).c_str(), (folder_ / name).c_str()) != 0) {
      error = cannot("write", folder_ / name, std::strerror(errno));
      return false;
    }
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
