// A uniquely named file in the temporary directory, removed with its owner.
#pragma once

#include <filesystem>
#include <string>

namespace capture {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates an empty file whose name ends in `suffix`.
  bool create(const std::string& suffix, std::string& error);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace capture
