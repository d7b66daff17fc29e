// The web page's filter for a tune at the show's 22050 Hz: each of the
// show's channels plays every other sample, 11025 a second, so anything
// above 5512.5 Hz would fold down into a false lower tone. (drifnox-media
// itself gets the same from ffmpeg's resampler by way of 11025 Hz.)
#pragma once

#include <vector>

namespace media {

// A linear-phase low-pass FIR over `samples` at 22050 Hz, in place of them,
// with its delay taken out (the length stays the same; beyond both ends the
// sound is silence): flat to 5 kHz, at least 90 dB down from 5512.5 Hz.
std::vector<float> lowPassForTheShow(const std::vector<float>& samples);

}  // namespace media
