// A file written under a hidden temporary name beside its target, so the
// target changes only when the new file is complete: commit() renames it
// into place, and without a commit the temporary file goes with its owner.
#pragma once

#include <filesystem>
#include <string>

namespace capture {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the empty temporary file ".NAME.KIND-XXXXXX" beside `target`.
  // A target that is a directory or any other kind of non-regular file is
  // refused, except a character device (/dev/null), which is written
  // directly. On failure returns false with an error naming the target.
  bool create(const std::filesystem::path& target, const char* kind, std::string& error);
  // Where to write.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }

  // Moves the finished file into place.
  bool commit(std::string& error);
  // Removes the temporary file.
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool direct_ = false;  // path_ is the target itself
};

// The mode a new file gets here (0666 less the umask).
unsigned newFileMode();

}  // namespace capture
