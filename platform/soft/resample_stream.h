// The software mixer's resampler: a stream of 16-bit stereo frames put in at
// one rate and taken out at another. On SDL's audio stream where the build
// has SDL2 (resample_stream_sdl.cpp); the web build has none
// (resample_stream_none.cpp): its page plays at the voice's own rate and the
// browser resamples.
#pragma once

namespace soft {

struct ResampleStream;

// Whether this build resamples at all (newResampleStream can give a stream).
extern const bool kCanResample;

// A stream from `inRate` to `outRate` frames a second; null when it can't be had.
ResampleStream* newResampleStream(int inRate, int outRate);
void freeResampleStream(ResampleStream* stream);
// Puts `bytes` of frames in; false on failure.
bool resamplePut(ResampleStream* stream, const void* data, int bytes);
// Takes up to `bytes` of output; the bytes taken, or -1 on failure.
int resampleGet(ResampleStream* stream, void* out, int bytes);
// The bytes of output ready to take.
int resampleAvailable(ResampleStream* stream);
// Resamples what is put through to the end, so all of it can be taken.
bool resampleFlush(ResampleStream* stream);

}  // namespace soft
