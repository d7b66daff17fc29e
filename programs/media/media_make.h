// The three files drifnox-media writes: each one given converted (or copied
// when the intro already uses it as meant), each one not given our sample.
#pragma once

#include <string>
#include <vector>

#include "programs/media/media_options.h"
#include "programs/shared/file_set.h"

namespace media {

using shared::NamedFile;

// The intro's three files, in the order they are written.
inline constexpr const char* kMediaNames[] = {"ka.jp", "lo.jp", "music.ogg"};

// The files a run writes: those the user gives, and our samples for those
// DIR lacks (a regular file DIR holds, or a link to one, is kept).
std::vector<std::string> filesToWrite(const MediaOptions& options);

// Makes the files of filesToWrite in memory, touching nothing on disk but temporary files of
// ffmpeg's. On failure returns false with one message per file that failed.
bool makeMedia(const MediaOptions& options, std::vector<NamedFile>& files,
               std::vector<std::string>& errors);

}  // namespace media
