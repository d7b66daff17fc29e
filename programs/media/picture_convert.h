// A user's picture made into one the intro shows as meant: decoded, turned
// upright and scaled by ffmpeg to the 500 x 600 the show sees, placed in the
// seen columns of an 800 x 600 picture and written as a 4:4:4 baseline JPEG
// by libjpeg, with a note of what part of it is seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/picture_fit.h"

namespace media {

enum class Fit {
  Cover,    // fills the seen 500 x 600, cropping the overflow (where: the focus)
  Contain,  // fits it whole inside the seen 500 x 600, centred, with black bars
};

// Reads `source` (any picture ffmpeg reads; of an animation or a video, the
// first frame) with the `ffmpeg` program. Transparent parts come out as the
// black they would show over. `focus` says which part a cover fit keeps along
// the axis it crops: 0 the left or top edge, 0.5 the centre, 1 the right or
// bottom edge. `seen` tells what part of it the show sees. On failure returns false with `error`
// holding what ffmpeg said.
bool convertPicture(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                    Fit fit, double focus, std::vector<uint8_t>& jpeg, SeenPart& seen,
                    std::string& error);

}  // namespace media
