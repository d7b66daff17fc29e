// A user's picture made into one the intro shows as meant: decoded and
// scaled to 800 x 600 by ffmpeg, written as a 4:4:4 baseline JPEG by libjpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media {

enum class Fit {
  Cover,    // fills the picture, cropping the overflow evenly on both sides
  Contain,  // fits it whole inside, centred, with black bars
};

// Reads `source` (any picture ffmpeg reads; of an animation or a video, the
// first frame) with the `ffmpeg` program. Transparent parts come out as the
// black they would show over. On failure returns false with `error` holding
// what ffmpeg said.
bool convertPicture(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                    Fit fit, std::vector<uint8_t>& jpeg, std::string& error);

}  // namespace media
