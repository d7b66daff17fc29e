// The intro's sound steps: the tune is loaded before the screen opens and
// started once the pictures are cut; the frame loop never touches it.
#include "music/music.h"

#include "platform/runtime.h"

void loadTune() {
  LoadSoundFile(TuneSound, "music.ogg");
}

void startTune() {
  StartSound(TuneSound, 1);
  SetSoundFrequency(TuneSound, TunePlaybackRate);
}
