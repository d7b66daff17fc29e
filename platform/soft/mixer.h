// The software mixer of the SDL2, web, headless and null back ends: plays whole-PCM
// sound buffers at a settable rate, resampled to the output rate, looping
// without a gap. Output is 16-bit signed stereo, interleaved left first.
// A loop that has played once at a fixed rate plays on from a recording of
// the resampler's own output, when the recording fits the mixer's limit.
// A voice at the output rate is copied as it is, with no resampler; a build
// without one (resample_stream.h) plays only such voices, the rest silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/device.h"

namespace soft {

class Voice;

class Mixer {
 public:
  // At most `replayLimit` bytes of recording per looping voice.
  static constexpr size_t kDefaultReplayLimit = size_t{32} << 20;
  explicit Mixer(int outputRate, size_t replayLimit = kDefaultReplayLimit);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int outputRate() const { return outputRate_; }
  // Mixes at this rate from now on; every voice goes on from where it is heard.
  void setOutputRate(int outputRate);

  // A stopped voice at its first frame holding a copy of the PCM, which is in
  // `format` (16-bit; one or two channels). Null when it holds no whole frame
  // or is in another format.
  // Null too when memory for it can't be had.
  Voice* add(const platform::SoundFormat& format, const uint8_t* data, uint32_t bytes);
  // The same, keeping the block itself when it is stereo (mono is doubled
  // into a new one); `pcm` is empty afterwards.
  Voice* add(const platform::SoundFormat& format, std::vector<uint8_t>&& pcm);
  void remove(Voice* voice);

  void stop(Voice* voice);    // keeps the position: play resumes there
  void rewind(Voice* voice);  // to the first frame
  // A voice played without looping stops after its last frame and is then
  // back at its first.
  void play(Voice* voice, bool loop);
  // From now on the voice plays this many of its frames per second; the rate
  // in its format no longer counts. Speed and pitch change together. At 0 the
  // voice is silent and holds its position; other rates are clamped to
  // 100..1000000.
  void setFrequency(Voice* voice, uint32_t framesPerSecond);
  // The frames per second the voice plays at (0 for no voice).
  uint32_t frequency(Voice* voice);
  // Whether the voice plays its recording rather than resampling.
  bool replaying(Voice* voice);

  // Mixes the next `frames` output frames of every playing voice into `out`
  // (2 * frames samples), saturating; silence where nothing plays.
  // Safe to call from an audio thread while the other calls run.
  void mix(int16_t* out, size_t frames);

 private:
  Voice* find(Voice* voice);  // the voice if it is one of ours, else null
  void mixBlock(int16_t* out, size_t frames);

  int outputRate_;
  size_t replayLimit_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<int32_t> sum_;       // one block of the mix, before saturation
  std::vector<int16_t> voiceOut_;  // one block of one voice
};

}  // namespace soft
