// Writing a set of files into a folder all at once or not at all: each goes
// to a temporary file beside its place first, and only when every one is
// written do they take their names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media {

struct NamedFile {
  std::string name;  // a plain file name inside the folder
  std::vector<uint8_t> bytes;
  std::string made = {};  // how it was made, for the line that reports it
};

// Creates `dir` if needed and puts every file in it. On failure returns false
// with a message naming what could not be written; the folder's files are
// then as they were (short of a rename failing part-way, which is named).
bool writeAllOrNothing(const std::filesystem::path& dir, const std::vector<NamedFile>& files,
                       std::string& error);

}  // namespace media
