/*
 * Writes a set of files in two phases: stageAll() writes each one's bytes to a staged file, then
 * the commits go through them in order. A failure or an interrupting signal in the first phase
 * gives up before any commit. In the second, interruptions are held, and a failed commit stops the
 * rest but doesn't undo those before it.
 */
#include "programs/shared/file_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "programs/shared/interruption.h"
#include "programs/shared/staged_file.h"

namespace shared {
namespace {

// The file must exist already, as there is no O_CREAT. On failure errno holds the reason for the
// caller's message.
bool writeWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  errno = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    // Other signals only restart the write; an interrupting one makes it fail with EINTR.
    if (wrote < 0 && errno == EINTR && interruptingSignal() == 0) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  bool written = done == bytes.size();
  // A write that returns 0 sets no errno, so it is reported as EIO.
  int failure = written ? 0 : (errno != 0 ? errno : EIO);
  // Some write errors show only at close; an earlier failure keeps its own errno.
  if (close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  errno = failure;
  return written;
}

bool interrupted(std::string& error) {
  if (interruptingSignal() == 0) return false;
  error = interruptionMessage(interruptingSignal());
  return true;
}

// Stages every file; false with `error` on the first that fails.
bool stageAll(const std::filesystem::path& dir, const std::vector<NamedFile>& files,
              std::vector<std::unique_ptr<StagedFile>>& staged, std::string& error) {
  for (const NamedFile& file : files) {
    if (interrupted(error)) return false;
    staged.push_back(std::make_unique<StagedFile>());
    StagedFile& stage = *staged.back();
    if (!stage.create(dir / file.name, "new", error)) return false;
    if (!writeWhole(stage.path(), file.bytes)) {
      error = "cannot write " + (dir / file.name).string() + ": " + std::strerror(errno);
      return false;
    }
  }
  // Catches a signal that came during the last file, before anything is committed.
  return !interrupted(error);
}

}  // namespace

bool writeAllOrNothing(const std::filesystem::path& dir, const std::vector<NamedFile>& files,
                       std::string& error) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  std::vector<std::unique_ptr<StagedFile>> staged;
  if (!stageAll(dir, files, staged, error)) {
    // remove() takes only an empty folder, so the staged files are let go first.
    staged.clear();
    if (!existed) std::filesystem::remove(dir, ec);
    return false;
  }
  const InterruptionsHeld held;
  for (size_t i = 0; i < staged.size(); ++i) {
    if (!staged[i]->commit(error)) {
      if (i > 0) error += " (the files before it were already replaced)";
      return false;
    }
  }
  return true;
}

}  // namespace shared
