// Every run-time variable of the intro, in one record.
#pragma once

#include <cstdint>
#include <string>

constexpr int WaveTableSize = 2049;
constexpr int StoredCaptionCount = 5;

struct IntroState {
  float WaveTable[WaveTableSize];
  float waveAngle;
  int16_t phaseA1;
  int16_t phaseA2;
  int16_t phaseB1;
  int16_t phaseB2;
  float rowStepA;
  float rowStepB;
  int32_t frameCount;
  int32_t scriptState;
  float captionPhase;
  std::string currentCaption;
  int32_t captionWidth;
  std::string storedCaptions[StoredCaptionCount];  // stored captions 1 to 5
};

// The one state record of the run.
extern IntroState intro;

// Sets every field to zero and every text to empty.
void zeroIntroState();
