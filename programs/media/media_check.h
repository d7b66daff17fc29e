// drifnox-media --check DIR: what the intro will do with each of the three
// files in DIR, and for each problem the drifnox-media command that fixes it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "programs/media/media_probe.h"

namespace media {

// One line saying what the intro does with the picture or the tune.
std::string describePicture(const PictureFacts& facts);
std::string describeTune(const TuneFacts& facts);

// Prints the report for `dir` (as the user wrote it) to `out`. Returns 0
// when all three files will be used as their makers meant, 1 otherwise.
int runCheck(const std::string& dir, std::FILE* out);

}  // namespace media
