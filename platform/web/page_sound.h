// The page's sound output: a Web Audio script processor on the audio context
// the page hands the run, asking the program for each block.
#pragma once

#include <cstdint>

namespace web {

// Starts a Web Audio output of `frames`-frame blocks of 16-bit stereo, each
// filled by `fill` (called from the page's audio turns, between the show's
// waits), on the page's audio context; returns its rate, or 0 without one.
using SoundFill = void (*)(int16_t* out, int frames);
int openPageSound(int frames, SoundFill fill);
// Moves the open output onto a new audio context at `rate` frames a second
// (the page's goes); returns the rate, or 0 (the output stays as it was).
int movePageSound(int frames, int rate);
// Stops the output and closes the run's audio context.
void closePageSound();

}  // namespace web
