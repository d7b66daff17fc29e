// Start-up with its four checks, the frame loop, and the shutdown every path
// ends with.
#include "captions/caption.h"
#include "effect/strips.h"
#include "effect/wave.h"
#include "intro/frame_loop.h"
#include "intro/run_intro.h"
#include "music/music.h"
#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {

// Runs the whole intro: the devices open in a fixed order, and the first failure shows its message
// and skips the rest of the show. After success the strips, tune, start values and wave table are
// made ready before the frame loop, which returns on Escape. Both ways lead to the same shutdown.
const char* const DirectXMessage = "Can't open DirectX 7 Or later";
const char* const Direct3DMessage = "Direct3D system can't be initialized correctly";
const char* const SoundMessage = "Can't open DirectX or Sound Card is not present";
const char* const ScreenMessage = "Can't open a 800*600 - 32 bit screen !";

bool check(int passed, const char* message) {
  if (!passed) ShowMessage("Error", message, 0);
  return passed != 0;
}

bool openDevices() {
  // && stops at the first failure, so later devices are not tried.
  if (!check(InitSprites() && InitKeyboard() && InitMouse(), DirectXMessage)) return false;
  if (!check(InitSprites3D(), Direct3DMessage)) return false;
  if (!check(InitAudio(), SoundMessage)) return false;
  loadTune();
  return check(OpenScreen(800, 600, 32, "drifnox"), ScreenMessage);
}

void setStartValues() {
  intro.phaseA1 = 512;
  intro.phaseA2 = 512;
  // At 600 a pass draws a single strip: from row 0 the next is 600, past the limit of 599.
  intro.rowStepA = 600.0f;
  intro.rowStepB = 600.0f;
  intro.currentCaption = "SINus RULEZ forever!!!";
  // The timeline counts captions from 1: its caption 1 is index 0 here.
  intro.storedCaptions[0] = "Mirelle Dantro sweet, soft and sexy :)";
  intro.storedCaptions[1] = "Verisse Kallun sweet, soft and sexy :)";
  intro.storedCaptions[2] = "Tessarin too?.. ;)";
  intro.storedCaptions[3] = "bye!!!";
  intro.storedCaptions[4] = "drifnox crew, 2026";
}

}  // namespace

int runIntro(platform::Device& device) {
  zeroIntroState();
  OpenRuntime(device);
  if (openDevices()) {
    buildStrips();
    startTune();
    setStartValues();
    buildWaveTable();
    runFrameLoop();
  }
  ShutdownRuntime();
  return 0;
}
