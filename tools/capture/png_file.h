// 8-bit RGB PNG files, written with libpng.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/capture/rgb_frame.h"

namespace capture {

// Writes the frame into an open file (which stays open). On failure returns
// false with the reason.
bool writePng(std::FILE* file, const RgbFrame& frame, std::string& reason);

// Creates or replaces the file. On failure returns false with an error naming
// the path.
bool writePngFile(const std::filesystem::path& path, const RgbFrame& frame, std::string& error);

}  // namespace capture
