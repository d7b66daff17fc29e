// The three files drifnox-media writes: each one given converted (or copied
// when the intro already uses it as meant), each one not given our sample.
#pragma once

#include <string>
#include <vector>

#include "programs/media/media_options.h"
#include "samples/media_write.h"

namespace media {

// Makes the files in memory, touching nothing on disk but temporary files of
// ffmpeg's. On failure returns false with one message per file that failed.
bool makeMedia(const MediaOptions& options, std::vector<NamedFile>& files,
               std::vector<std::string>& errors);

}  // namespace media
