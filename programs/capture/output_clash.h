// Outputs that would overwrite each other, or one of the show's own media
// files: refused before anything is written. Paths should be absolute.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "programs/capture/capture_options.h"

namespace capture {

// Why the outputs clash, or nothing. `mediaDir` is where the show reads
// music.ogg, ka.jp and lo.jp.
std::optional<std::string> findOutputClash(const CaptureOptions& options,
                                           const std::filesystem::path& mediaDir);

}  // namespace capture
