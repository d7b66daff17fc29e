/*
 * Hands each call straight to SDL's audio stream, turning SDL's zero-for-success results into
 * true.
 */
#include <SDL.h>

#include "platform/soft/resample_stream.h"

namespace soft {

namespace {

// A ResampleStream pointer is the SDL_AudioStream pointer itself under another type, so it is only
// cast back, not dereferenced.
SDL_AudioStream* sdl(ResampleStream* stream) {
  return reinterpret_cast<SDL_AudioStream*>(stream);
}

}  // namespace

const bool kCanResample = true;

ResampleStream* newResampleStream(int inRate, int outRate) {
  // Input is little-endian PCM on any CPU; output is in native order, ready to use as int16_t.
  return reinterpret_cast<ResampleStream*>(
      SDL_NewAudioStream(AUDIO_S16LSB, 2, inRate, AUDIO_S16SYS, 2, outRate));
}

void freeResampleStream(ResampleStream* stream) {
  SDL_FreeAudioStream(sdl(stream));
}

bool resamplePut(ResampleStream* stream, const void* data, int bytes) {
  return SDL_AudioStreamPut(sdl(stream), data, bytes) == 0;
}

int resampleGet(ResampleStream* stream, void* out, int bytes) {
  return SDL_AudioStreamGet(sdl(stream), out, bytes);
}

int resampleAvailable(ResampleStream* stream) {
  return SDL_AudioStreamAvailable(sdl(stream));
}

bool resampleFlush(ResampleStream* stream) {
  return SDL_AudioStreamFlush(sdl(stream)) == 0;
}

}  // namespace soft
