// Staging files and folders named after the process that made them, so a
// later run can tell those a killed run left behind (SIGKILL, a crash, a
// power cut) from those of a run still going: "PREFIX" PID "-" XXXXXX.
#pragma once

#include <filesystem>
#include <string>

namespace shared {

// "PREFIX1234-XXXXXX" for this process, a pattern for mkstemp or mkdtemp.
std::string stagingPattern(const std::string& prefix);

// Removes the entries of `folder` named PREFIX PID "-" ... that belong to our
// user and whose process no longer runs; a folder goes with what it holds
// (links in it are removed, never followed). Returns how many it removed.
int removeStaleStaging(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace shared
