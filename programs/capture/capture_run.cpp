#include "programs/capture/capture_run.h"

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "programs/capture/interruption.h"
#include "state/intro_state.h"

namespace capture {
namespace {

headless::Options deviceOptions(const RunRequest& request) {
  headless::Options options;
  options.showRate = request.rate;
  options.soundRate = kSoundRate;
  return options;
}

}  // namespace

int runShow(const RunRequest& request, const ShowHandlers& handlers, ProgressMeter* progress,
            std::string& error) {
  headless::HeadlessDevice device(deviceOptions(request));
  int framesDone = 0;
  bool failed = false;
  // The snapshot of the pump's iteration sees the key: iteration `frames` is
  // the last, or the one after a failure.
  device.onPump = [&](headless::HeadlessDevice& d, int pump) {
    if (pump >= request.frames || failed) d.setKey(KeyEscape, true);
  };
  // Flip n shows what iteration n - 1 composed; at release the last image
  // comes unshown with the flip number one past the last flip, so it too is
  // iteration flip - 1. The script state is still the one that iteration left.
  device.onImage = [&](const headless::Image& image, int flip, bool) {
    const int frame = flip - 1;
    if (frame < 1 || failed) return;
    if (interruptingSignal() != 0) {
      failed = true;
      error = interruptionMessage(interruptingSignal());
      return;
    }
    failed = handlers.frame && !handlers.frame(frame, intro.scriptState, image, error);
    framesDone = frame;
    if (progress) progress->update(framesDone);
  };
  device.onSound = [&](const int16_t* samples, size_t frames) {
    if (!failed) failed = handlers.sound && !handlers.sound(samples, frames, error);
  };
  runIntro(device);
  if (progress) progress->finish(framesDone);
  if (!failed && framesDone != request.frames) {
    error = "the show ended after " + std::to_string(framesDone) + " of " +
            std::to_string(request.frames) + " frames";
  }
  return framesDone;
}

}  // namespace capture
