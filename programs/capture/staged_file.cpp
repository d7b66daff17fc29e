/*
 * Stages a file in the target's own folder, so that the final rename stays within one file system
 * and replaces the target in one step. create() makes the file, the caller writes to path(), then
 * commit() or discard() ends it. An empty path_ means nothing is staged.
 */
#include "programs/capture/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace capture {
namespace {

std::string cannot(const std::filesystem::path& target, const std::string& why) {
  return "cannot write " + target.string() + ": " + why;
}

}  // namespace

unsigned newFileMode() {
  // umask can only be read by setting it; done once, before any thread.
  static const unsigned mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    // A umask of 022 gives 0666 & ~022 = 0644.
    return 0666u & ~static_cast<unsigned>(mask);
  }();
  return mode;
}

StagedFile::~StagedFile() {
  discard();
}

bool StagedFile::create(const std::filesystem::path& target, const char* kind, std::string& error) {
  discard();
  target_ = target;
  struct stat existing {};
  // A failed stat is taken as no existing target; if the folder is missing too, mkostemp fails
  // below and supplies the reason.
  if (stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      error = cannot(target, "it is a directory");
      return false;
    }
    if (S_ISCHR(existing.st_mode)) {
      path_ = target;
      direct_ = true;
      return true;
    }
    if (!S_ISREG(existing.st_mode)) {
      error = cannot(target, "it is not a regular file");
      return false;
    }
  }
  std::string hidden = ".";
  hidden.append(target.filename().string()).append(".").append(kind).append("-XXXXXX");
  const std::string pattern = (target.parent_path() / hidden).string();
  // mkostemp writes the chosen name over the X's, so it needs a writable copy that ends in a null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = cannot(target, std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the output gets the usual mode.
  fchmod(fd, static_cast<mode_t>(newFileMode()));
  close(fd);
  path_ = name.data();
  return true;
}

bool StagedFile::commit(std::string& error) {
  if (path_.empty()) return true;
  // If the rename fails path_ is kept, so discard() or the destructor still removes the temporary
  // file.
  if (!direct_ && std::rename(path_.c_str(), target_.c_str()) != 0) {
    error = cannot(target_, std::strerror(errno));
    return false;
  }
  path_.clear();
  return true;
}

void StagedFile::discard() {
  if (!path_.empty() && !direct_) unlink(path_.c_str());
  path_.clear();
  direct_ = false;
}

}  // namespace capture
