// A file written under a hidden temporary name beside its target, so the
// target changes only when the new file is complete: commit() makes the new
// file durable (fsync), renames it into place and makes the rename durable
// (fsync of the folder); without a commit the temporary file goes with its
// owner. The temporary name carries our process id (stale_staging.h), so a
// later run removes what a killed one left.
//
// Links: an output that is a symbolic link is refused (see linkedOutput):
// the tools write no file through a link they did not make. Should one
// appear after that check, the rename replaces the link itself, never what it
// points to. A replaced regular file keeps its permissions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shared {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the empty temporary file ".NAME.KIND-PID-XXXXXX" beside
  // `target`, after removing those of dead runs. A target that is a link, a
  // directory or any other kind of non-regular file is refused, except a
  // character device (/dev/null), which is written directly. On failure
  // returns false with an error naming the target.
  bool create(const std::filesystem::path& target, const char* kind, std::string& error);
  // Where to write.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }

  // Moves the finished file into place, durably.
  bool commit(std::string& error);
  // Removes the temporary file.
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool direct_ = false;  // path_ is the target itself
};

// Why `target` may not be written (it is a symbolic link), or nothing.
// `what` names it for the user ("--wav", "DIR/ka.jp").
std::optional<std::string> linkedOutput(const std::filesystem::path& target,
                                        const std::string& what);

// Flushes the file at `path` to its disk; false with errno set on failure.
bool syncFile(const std::filesystem::path& path);
// Makes the renames and new names in `folder` durable.
bool syncFolder(const std::filesystem::path& folder);

// The mode a new file gets here (0666 less the umask).
unsigned newFileMode();

}  // namespace shared
