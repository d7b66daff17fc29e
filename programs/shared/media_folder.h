// Where the Linux programs read the show's three files from: the folder
// given on the command line, else the current directory when it holds any of
// them, else the sample media installed with the programs (found relative to
// the running executable, so a relocated install works too).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder of sample media installed beside `executable`, or empty when
// there is none.
std::filesystem::path installedMediaFolder(const std::filesystem::path& executable);

// The folder to run the show in, given the --dir option (empty when absent).
std::filesystem::path chooseMediaFolder(const std::string& dirOption);

// Makes `folder` the current directory, where the intro opens its files by
// name. False with the reason when it is not a folder that can be entered.
bool enterMediaFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace platform
