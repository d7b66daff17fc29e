// The show's script, run once per frame: five separate checks, each seeing
// what the earlier ones changed in the same frame.
#include "intro/timeline.h"

#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {

constexpr float RowStepALowering = 0.83f;  // the single-precision constant nearest 0.83
constexpr float RowStepBLowering = 2.0f;

void whiteFlash() {
  FillScreen(255, 255, 255);
}

void showStoredCaption(int number) {
  intro.currentCaption = intro.storedCaptions[number - 1];
}

// State 0: picture A's rows close up until they are under 8 rows apart.
void revealPictureA() {
  intro.rowStepA = static_cast<float>(double{intro.rowStepA} - RowStepALowering);
  if (intro.rowStepA < 8.0f) {
    intro.scriptState = 1;
    intro.rowStepA = 1.0f;
    showStoredCaption(1);
    whiteFlash();
  }
}

// State 1, from frame 2401: picture B closes up over picture A.
void coverWithPictureB() {
  intro.rowStepB = static_cast<float>(double{intro.rowStepB} - RowStepBLowering);
  if (intro.rowStepB < 3.0f) {
    intro.scriptState = 2;
    showStoredCaption(2);
    intro.rowStepB = 1.0f;
    intro.rowStepA = 600.0f;
    whiteFlash();
  }
}

// State 2, from frame 4201: the two pictures take alternate rows.
void interleavePictures() {
  intro.rowStepB = 2.0f;
  intro.rowStepA = 2.0f;
  showStoredCaption(3);
  whiteFlash();
  intro.scriptState = 3;
}

}  // namespace

void runTimeline() {
  if (intro.scriptState == 0) revealPictureA();
  if (intro.frameCount > 2400 && intro.scriptState == 1) coverWithPictureB();
  if (intro.frameCount > 4200 && intro.scriptState == 2) interleavePictures();
  if (intro.frameCount > 5400 && intro.scriptState == 3) {
    showStoredCaption(4);
    intro.scriptState = 4;
  }
  if (intro.frameCount > 6200 && intro.scriptState == 4) {
    showStoredCaption(5);
    intro.scriptState = 5;
  }
}
