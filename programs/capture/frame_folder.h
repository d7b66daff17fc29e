// The folder of --png. A run's frames go into a hidden folder inside it and
// move out together, in frame order, once the run is complete; a run that
// does not complete leaves the folder as it was, and removes the folders it
// made itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace capture {

class FrameFolder {
 public:
  FrameFolder() = default;
  ~FrameFolder();
  FrameFolder(const FrameFolder&) = delete;
  FrameFolder& operator=(const FrameFolder&) = delete;

  // Makes the folder (and its parents) when missing, and the hidden folder
  // inside it. On failure returns false with an error naming the folder.
  bool create(const std::filesystem::path& folder, std::string& error);
  // Where the file of that name is written until the commit.
  std::filesystem::path stagedPath(const std::string& name) const { return staging_ / name; }
  const std::filesystem::path& folder() const { return folder_; }

  // Moves every staged file into the folder.
  bool commit(std::string& error);
  // Removes the staged files and the folders this run made.
  void discard();

 private:
  std::filesystem::path folder_;
  std::filesystem::path staging_;
  std::vector<std::filesystem::path> made_;  // deepest first
};

// "frame-000714.png".
std::string pngName(int frame);

}  // namespace capture
