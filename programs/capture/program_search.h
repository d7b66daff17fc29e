// Finding an installed program the way a shell would.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace capture {

// The first executable file called `name` in the folders of $PATH.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

}  // namespace capture
