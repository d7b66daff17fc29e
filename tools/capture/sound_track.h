// The sound of a run on its own, written before the video's pictures: the
// show runs once without keeping its images. The show is deterministic, so
// this is sample for sample the sound of the run that makes the pictures.
#pragma once

#include <filesystem>
#include <string>

#include "tools/capture/capture_run.h"

namespace capture {

// Creates or replaces `wav` with the run's sound. On failure returns false
// with an error naming the file.
bool renderSoundTrack(const RunRequest& request, const std::filesystem::path& wav,
                      std::string& error);

}  // namespace capture
