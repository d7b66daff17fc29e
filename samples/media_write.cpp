/*
 * Each file passes through the same stages: writeTemporary puts its bytes in a hidden file in the
 * target folder, and once all are on disk the renames put them in place. An error before the first
 * rename removes the temporaries and leaves the old files untouched. A path handed back by
 * writeTemporary is the caller's to delete, even after a failure.
 */
#include "samples/media_write.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace media {
namespace {

// The permissions a newly made file gets (0666 less the umask), which
// mkstemp's private 0600 would not give.
mode_t newFileMode() {
  // umask can be read only by setting it, so the old mask is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeWhole(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, or be interrupted by a signal before taking any; the
    // loop goes on from `done`.
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Writes `bytes` to a new temporary file in `dir`; its path goes in `made`.
bool writeTemporary(const std::filesystem::path& dir, const NamedFile& file,
                    std::filesystem::path& made, std::string& error) {
  std::string pattern = (dir / ("." + file.name + ".new-XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot write " + (dir / file.name).string() + ": " + std::strerror(errno);
    return false;
  }
  // Set before the writing can fail, so that the caller can delete a half-written file.
  made = pattern;
  const bool ok = fchmod(fd, newFileMode()) == 0 && writeWhole(fd, file.bytes) && fsync(fd) == 0;
  // close may change errno, so the error of the write is saved first.
  const int writeErrno = errno;
  if (close(fd) != 0 || !ok) {
    error = "cannot write " + (dir / file.name).string() + ": " +
            std::strerror(ok ? errno : writeErrno);
    return false;
  }
  return true;
}

void removeAll(const std::vector<std::filesystem::path>& paths) {
  std::error_code ignored;
  for (const auto& path : paths) std::filesystem::remove(path, ignored);
}

}  // namespace

bool writeAllOrNothing(const std::filesystem::path& dir, const std::vector<NamedFile>& files,
                       std::string& error) {
  std::error_code ec;
  // Asked before the folder is made, so that a failed write removes only a folder that was made
  // here.
  const bool existed = std::filesystem::exists(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  // A rename onto a folder would fail, perhaps with earlier files already replaced, so this is
  // ruled out before anything is written.
  for (const NamedFile& file : files) {
    if (std::filesystem::is_directory(dir / file.name, ec)) {
      error = "cannot write " + (dir / file.name).string() + ": a folder is in its place";
      return false;
    }
  }
  std::vector<std::filesystem::path> temporaries;
  for (const NamedFile& file : files) {
    std::filesystem::path made;
    if (!writeTemporary(dir, file, made, error)) {
      if (!made.empty()) temporaries.push_back(made);
      removeAll(temporaries);
      if (!existed) std::filesystem::remove(dir, ec);
      return false;
    }
    temporaries.push_back(made);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path target = dir / files[i].name;
    // Both paths lie in one folder, so the rename replaces the old file in a single step.
    std::filesystem::rename(temporaries[i], target, ec);
    if (ec) {
      error = "cannot put " + target.string() + " in place: " + ec.message();
      if (i > 0) error += " (the files before it were already replaced)";
      removeAll({temporaries.begin() + static_cast<ptrdiff_t>(i), temporaries.end()});
      return false;
    }
  }
  return true;
}

}  // namespace media
