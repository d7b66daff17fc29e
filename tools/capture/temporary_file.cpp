/*
 * Reserves a unique name by creating the file and closing it at once, then keeps just the path,
 * which the destructor unlinks.
 */
#include "tools/capture/temporary_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace capture {

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

bool TemporaryFile::create(const std::string& suffix, std::string& error) {
  std::error_code failure;
  const std::string pattern =
      (std::filesystem::temp_directory_path(failure) / "drifnox-capture-XXXXXX").string() + suffix;
  // mkstemps fills in the six X's in place, so it needs a writable, null-terminated copy; the
  // suffix length tells it where they end.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = failure ? -1 : mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    error = "cannot make a temporary file like " + pattern + ": " +
            (failure ? failure.message() : std::strerror(errno));
    return false;
  }
  close(fd);
  path_ = name.data();
  return true;
}

}  // namespace capture
