// The wave effect: a sine table built once, and two passes of strips per
// frame in a sine-driven row order.
#include "effect/wave.h"

#include <cmath>

#include "effect/strips.h"
#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {

constexpr int EntriesWritten = 2048;
constexpr double SineAmplitude = 149.0;
constexpr double SineCentre = 150.0;
// The single-precision value nearest 6.28 / 1024; deliberately not 2 pi / 1024.
constexpr float WaveAngleStep = static_cast<float>(6.28 / 1024);
constexpr int PhaseMask = 1023;
constexpr int StripColumn = 300;
constexpr int32_t RowLimit = 599;

// Rounds to the nearest integer, ties to even (the default rounding mode),
// as std::nearbyint does for every value a pass rounds (0 to about 1,200).
// lrint rounds the same way; built without errno (effect/CMakeLists.txt) it
// compiles to one conversion instruction instead of a library call per row.
int32_t roundToInt(double value) {
  return static_cast<int32_t>(std::lrint(value));
}

int16_t advancePhase(int16_t phase, int step) {
  return static_cast<int16_t>((phase + step) & PhaseMask);
}

}  // namespace

void buildWaveTable() {
  for (int i = 0; i < EntriesWritten; ++i) {
    intro.WaveTable[i] =
        static_cast<float>(std::sin(double{intro.waveAngle}) * SineAmplitude + SineCentre);
    intro.waveAngle = static_cast<float>(double{intro.waveAngle} + WaveAngleStep);
  }
}

void drawPictures() {
  drawStripPass(0, intro.phaseA1, intro.phaseA2, intro.rowStepA, FirstStripA);
  intro.phaseA1 = advancePhase(intro.phaseA1, 1);
  intro.phaseA2 = advancePhase(intro.phaseA2, 4);
  drawStripPass(1, intro.phaseB1, intro.phaseB2, intro.rowStepB, FirstStripB);
  intro.phaseB1 = advancePhase(intro.phaseB1, -3);
  intro.phaseB2 = advancePhase(intro.phaseB2, -1);
}

void drawStripPass(int32_t firstRow, int16_t phase1, int16_t phase2, float rowStep,
                   int32_t firstStrip) {
  int32_t y = firstRow;
  do {
    // The two single-precision entries add exactly in double precision.
    const int32_t s =
        roundToInt(double{intro.WaveTable[y + phase1]} + double{intro.WaveTable[y + phase2]});
    BlitSprite(firstStrip + s, StripColumn, y);
    y = roundToInt(static_cast<double>(y) + double{rowStep});
  } while (y < RowLimit);
}
