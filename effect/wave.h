#pragma once

#include <cstdint>

// The sine table: 2048 entries of sin(angle) * 149 + 150, the angle
// accumulating in single precision.
void buildWaveTable();

// Both picture passes of a frame, each followed by its phase advance.
void drawPictures();

// Draws the strips of one picture from firstRow down, every rowStep rows,
// the strip for each row chosen by two table entries.
void drawStripPass(int32_t firstRow, int16_t phase1, int16_t phase2, float rowStep,
                   int32_t firstStrip);
