// The sample pictures, drawn from code. Both have structure in every row, so
// the strip wobble shows on every line.
#pragma once

#include "platform/decode/jpeg.h"

namespace media {

// A sky with plasma clouds and stars over a banded sun, a mountain ridge, and
// a neon checker floor in perspective.
decode::RgbImage drawHorizon(int width, int height);

// Concentric rings over diagonal stripes, with a few outlined shapes on top.
decode::RgbImage drawRings(int width, int height);

}  // namespace media
