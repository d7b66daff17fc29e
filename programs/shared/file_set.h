// Writing a set of files into a folder all at once or not at all: each is a
// StagedFile beside its place first, and only when every one is written do
// they take their names (durably, one after the other, with SIGINT, SIGTERM
// and SIGHUP held meanwhile so a signal cannot stop the renames half-way).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shared {

struct NamedFile {
  std::string name;  // a plain file name inside the folder
  std::vector<uint8_t> bytes;
  std::string made = {};  // how it was made, for the line that reports it
};

// Creates `dir` if needed and puts every file in it. On failure (an
// interrupting signal included) returns false with a message naming what
// could not be written; the folder's files are then as they were (short of a
// rename failing part-way, which is named), and a folder it made is gone.
bool writeAllOrNothing(const std::filesystem::path& dir, const std::vector<NamedFile>& files,
                       std::string& error);

}  // namespace shared
