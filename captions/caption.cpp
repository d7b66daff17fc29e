// The bobbing white caption beside the pictures.
#include "captions/caption.h"

#include <cmath>

#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {
// Sets the caption's row from the sine of the caption phase and its column from its measured
// width, then draws it in white over the composed frame.
constexpr int CentreColumn = 150;
constexpr double BobCentreRow = 290;
constexpr double BobAmplitude = 50;
constexpr int TransparentBackground = 1;
}  // namespace

void drawCaption() {
  BeginScreenDrawing(ScreenOutput());
  intro.captionWidth = MeasureText(intro.currentCaption.c_str());
  const int y = static_cast<int>(
      std::nearbyint(std::sin(double{intro.captionPhase}) * BobAmplitude + BobCentreRow));
  // The measured width must come first: 201 pixels start at column 50, and 302 pixels start
  // off-screen at -1.
  const int x = CentreColumn - (intro.captionWidth >> 1);
  MoveTextCursor(x, y);
  SetDrawingMode(TransparentBackground);
  SetFrontColour(255, 255, 255);
  DrawTextAtCursor(intro.currentCaption.c_str());
  MoveTextCursor(0, 0);
  EndScreenDrawing();
}
