/*
 * Replaces a file by writing a temporary one and renaming it. create() picks the path and
 * permissions, the caller writes to path(), and commit() or discard() ends the stage; an empty
 * path_ means nothing is staged, which makes both harmless to repeat. direct_ marks a device
 * written in place, for which there is no rename and nothing to remove.
 */
#include "programs/shared/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "programs/shared/stale_staging.h"

namespace shared {
namespace {

std::string cannot(const std::filesystem::path& target, const std::string& why) {
  return "cannot write " + target.string() + ": " + why;
}

bool syncPath(const std::filesystem::path& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  // close may change errno, which commit() turns into its message.
  const int failure = errno;
  close(fd);
  errno = failure;
  return synced;
}

}  // namespace

unsigned newFileMode() {
  // umask can only be read by setting it; done once, before any thread.
  static const unsigned mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
  }();
  return mode;
}

bool syncFile(const std::filesystem::path& path) {
  return syncPath(path, O_RDONLY);
}

bool syncFolder(const std::filesystem::path& folder) {
  // The parent of a bare name such as ka.jp is an empty path, meaning the current folder.
  return syncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

std::optional<std::string> linkedOutput(const std::filesystem::path& target,
                                        const std::string& what) {
  struct stat info {};
  // lstat sees the link itself, even a dangling one; a target that does not exist passes.
  if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  return what + " " + target.string() +
         " is a symbolic link: no file is written through a link; name the file itself, or "
         "remove the link first";
}

StagedFile::~StagedFile() {
  discard();
}

bool StagedFile::create(const std::filesystem::path& target, const char* kind, std::string& error) {
  discard();
  target_ = target;
  if (linkedOutput(target, "the output")) {
    error = cannot(target, "it is a symbolic link");
    return false;
  }
  struct stat existing {};
  unsigned mode = newFileMode();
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
    mode = existing.st_mode & 07777;
  }
  // Staged in the target's own folder because rename cannot cross file systems. For out/ka.jp and
  // kind "part", process 1234 gets the pattern out/.ka.jp.part-1234-XXXXXX.
  std::string prefix = ".";
  prefix.append(target.filename().string()).append(".").append(kind).append("-");
  removeStaleStaging(target.parent_path(), prefix);
  const std::string pattern = (target.parent_path() / stagingPattern(prefix)).string();
  // mkostemp writes the chosen letters over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = cannot(target, std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the output gets the usual mode, or the
  // mode of the file it replaces.
  fchmod(fd, static_cast<mode_t>(mode));
  close(fd);
  path_ = name.data();
  return true;
}

bool StagedFile::commit(std::string& error) {
  if (path_.empty()) return true;
  if (!direct_) {
    // The data is flushed before the rename, or a crash could leave the target's name on an
    // incomplete file. On failure path_ stays set, so discard() still removes the temporary file.
    if (!syncFile(path_) || std::rename(path_.c_str(), target_.c_str()) != 0) {
      error = cannot(target_, std::strerror(errno));
      return false;
    }
    if (!syncFolder(target_.parent_path())) {
      error = cannot(target_, std::string("its folder: ") + std::strerror(errno));
      // The rename has happened: the target is already the new file though false is returned, and
      // no temporary is left to remove.
      path_.clear();
      return false;
    }
  }
  path_.clear();
  return true;
}

void StagedFile::discard() {
  if (!path_.empty() && !direct_) unlink(path_.c_str());
  path_.clear();
  direct_ = false;
}

}  // namespace shared
