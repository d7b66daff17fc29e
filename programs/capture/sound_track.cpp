/*
 * Runs the show with only a sound handler and streams its samples to a WAV file. The file is
 * opened for an estimated length and finished even after the show fails.
 */
#include "programs/capture/sound_track.h"

#include "programs/capture/wav_file.h"

namespace capture {

uint64_t soundFramesToHold(const RunRequest& request) {
  return static_cast<uint64_t>(request.frames) * kSoundRate / static_cast<uint64_t>(request.rate) +
         kSoundRate;
}

bool renderSoundTrack(const RunRequest& request, const std::filesystem::path& wav,
                      const std::filesystem::path& name, std::string& error) {
  WavFile file;
  if (!file.open(wav, name, kSoundChannels, kSoundRate, soundFramesToHold(request), error)) {
    return false;
  }
  ShowHandlers handlers;
  handlers.sound = [&file](const int16_t* samples, size_t frames, std::string& failure) {
    return file.add(samples, frames, failure);
  };
  runShow(request, handlers, nullptr, error);
  std::string finishError;
  const bool finished = file.finish(finishError);
  // The show's error came first and says more, so a failure to finish is reported only when there
  // is no other.
  if (error.empty() && !finished) error = finishError;
  return error.empty();
}

}  // namespace capture
