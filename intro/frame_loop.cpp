// The frame loop: present, poll, compose, advance, until Escape.
#include "intro/frame_loop.h"

#include <cstdint>

#include "captions/caption.h"
#include "effect/wave.h"
#include "intro/timeline.h"
#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {
// The single-precision constant nearest 0.02, added once per frame.
constexpr float CaptionPhaseStep = 0.02f;

// The frame counter is a 32-bit counter that wraps after 2^31 - 1 frames
// (about 414 days) to -2^31 and counts on: the sum is taken unsigned, where
// it is defined, and converted back (modulo 2^32).
int32_t nextFrameCount(int32_t frameCount) {
  return static_cast<int32_t>(static_cast<uint32_t>(frameCount) + 1u);
}
}  // namespace

void runFrameLoop() {
  for (;;) {
    FlipBuffers();
    PollKeyboard();
    FillScreen(0, 0, 0);
    drawPictures();
    intro.captionPhase = static_cast<float>(double{intro.captionPhase} + CaptionPhaseStep);
    intro.frameCount = nextFrameCount(intro.frameCount);
    runTimeline();
    drawCaption();
    if (IsKeyDown(KeyEscape)) return;
  }
}
