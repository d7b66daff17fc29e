// One run of the unchanged intro on the headless device, driven only through
// the device's hooks: Escape is held from the last frame's snapshot on, and
// every composed image and every block of sound goes to the given handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/headless/headless_device.h"
#include "programs/capture/progress_meter.h"

namespace capture {

constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;

struct RunRequest {
  int frames = 1;  // iterations of the frame loop; the last sees Escape
  int rate = 60;   // refresh rate of the emulated display
};

// Each handler returns false with an error to end the show early; either may
// be empty.
struct ShowHandlers {
  // Frame n (from 1) is the image composed in iteration n, whose script
  // ended in `scriptState`.
  std::function<bool(int frame, int scriptState, const headless::Image& image, std::string& error)>
      frame;
  // Interleaved stereo at kSoundRate, one block per displayed frame.
  std::function<bool(const int16_t* samples, size_t frames, std::string& error)> sound;
};

// Returns the number of frames shown to the handlers; `error` is set when a
// handler failed, a signal interrupted the run (see interruption.h) or the
// show ended before its last frame.
int runShow(const RunRequest& request, const ShowHandlers& handlers, ProgressMeter* progress,
            std::string& error);

}  // namespace capture
