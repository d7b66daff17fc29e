// 8-bit RGB PNG files, written with libpng.
#pragma once

#include <filesystem>
#include <string>

#include "programs/capture/rgb_frame.h"

namespace capture {

// Creates or replaces the file. On failure returns false with the reason
// (the caller names the file). Safe to call from several threads at once.
bool writePngFile(const std::filesystem::path& path, const RgbFrame& frame, std::string& reason);

}  // namespace capture
