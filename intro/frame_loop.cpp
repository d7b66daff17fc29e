// The frame loop: present, poll, compose, advance, until Escape.
#include "intro/frame_loop.h"

#include "captions/caption.h"
#include "effect/wave.h"
#include "intro/timeline.h"
#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {
// The single-precision constant nearest 0.02, added once per frame.
constexpr float CaptionPhaseStep = 0.02f;
}  // namespace

void runFrameLoop() {
  for (;;) {
    FlipBuffers();
    PollKeyboard();
    FillScreen(0, 0, 0);
    drawPictures();
    intro.captionPhase = static_cast<float>(double{intro.captionPhase} + CaptionPhaseStep);
    intro.frameCount = intro.frameCount + 1;
    runTimeline();
    drawCaption();
    if (IsKeyDown(KeyEscape)) return;
  }
}
