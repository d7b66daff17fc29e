// Cutting the pictures into one-pixel-high strips at start-up.
#include "effect/strips.h"

#include "platform/runtime.h"

void buildStrips() {
  cutPicture("ka.jp", FirstStripA);
  // Without this release a missing "lo.jp" would leave picture A in sprite
  // 1000 to be cut a second time.
  ReleaseSprite(PictureSprite);
  cutPicture("lo.jp", FirstStripB);
}

void cutPicture(const char* fileName, int firstStrip) {
  LoadSpriteFile(PictureSprite, fileName, 0);
  BlitSprite(PictureSprite, 0, 0);
  // The width is asked for anew before every grab: picture B's grab for row
  // 400 takes sprite number 1000 itself, as wide as the picture.
  for (int k = 0; k <= StripsPerPicture - 1; ++k) {
    GrabScreenArea(firstStrip + k, 0, k, GetSpriteWidth(PictureSprite), 1, 0);
  }
  FillScreen(0, 0, 0);
}
