/*
 * Tries the entries of $PATH from left to right and returns the first regular file this process
 * may execute, made absolute.
 */
#include "programs/capture/program_search.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace capture {

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // An empty entry means the current directory.
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : std::string(folder)) / name;
    // With an error code these calls don't throw, so a missing or unreadable folder is just no
    // match and the search goes on.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored) &&
        access(candidate.c_str(), X_OK) == 0) {
      return std::filesystem::absolute(candidate, ignored);
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace capture
