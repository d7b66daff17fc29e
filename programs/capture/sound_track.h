// The sound of a run on its own, written before the video's pictures: the
// show runs once without keeping its images. The show is deterministic, so
// this is sample for sample the sound of the run that makes the pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "programs/capture/capture_run.h"

namespace capture {

// The frames of sound a run makes, with a second to spare: what a WAV file
// of the run must be able to hold.
uint64_t soundFramesToHold(const RunRequest& request);

// Creates or replaces `wav` with the run's sound; errors name `name`. On
// failure returns false with an error.
bool renderSoundTrack(const RunRequest& request, const std::filesystem::path& wav,
                      const std::filesystem::path& name, std::string& error);

}  // namespace capture
