/*
 * Cleans up after dead processes by the process id in an entry's name: ownerOf parses it, gone
 * asks the system whether it still runs, and removeStaleStaging deletes only what passes both and
 * belongs to our user. Whatever is in doubt is kept.
 */
#include "programs/shared/stale_staging.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace shared {
namespace {

// The process id in NAME = PREFIX PID "-" ..., or 0.
pid_t ownerOf(std::string_view name, const std::string& prefix) {
  if (name.substr(0, prefix.size()) != prefix) return 0;
  name.remove_prefix(prefix.size());
  pid_t pid = 0;
  // With the prefix ".ka.jp.part-", the name ".ka.jp.part-1234-AbC123" gives 1234 and
  // ".ka.jp.part-12x" gives 0.
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() || end == name.data() + name.size() ||
      *end != '-' || pid <= 0) {
    return 0;
  }
  return pid;
}

bool gone(pid_t pid) {
  // Signal 0 is checked but not delivered. EPERM means the process exists under another user, so
  // only ESRCH counts as gone.
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string stagingPattern(const std::string& prefix) {
  return prefix + std::to_string(getpid()) + "-XXXXXX";
}

int removeStaleStaging(const std::filesystem::path& folder, const std::string& prefix) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, ec);
  int removed = 0;
  for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::filesystem::path path = entries->path();
    const pid_t owner = ownerOf(path.filename().string(), prefix);
    struct stat info {};
    // Our own id is passed over, as another stage of this process may be in use.
    if (owner == 0 || owner == getpid() || lstat(path.c_str(), &info) != 0 ||
        info.st_uid != geteuid() || !gone(owner)) {
      continue;
    }
    std::error_code ignored;
    if (std::filesystem::remove_all(path, ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace shared
