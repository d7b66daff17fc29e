// The software mixer as the web build has it, with no resampler
// (resample_stream_none.cpp): a voice at the output rate plays its PCM as it
// is; one at another rate is silent and holds its position until the output
// moves to its rate, and then goes on from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/soft/mixer.h"

namespace {

constexpr int kTuneRate = 11025;
constexpr int kFrames = 3000;

// Stereo 16-bit frames, left rising and right falling: any skipped, repeated
// or swapped stretch shows.
std::vector<uint8_t> rampPcm() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kFrames; ++i) {
    for (const int value : {i * 7 - 10000, 10000 - i * 5}) {
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
  }
  return bytes;
}

int16_t left(int frame) {
  return static_cast<int16_t>(frame % kFrames * 7 - 10000);
}
int16_t right(int frame) {
  return static_cast<int16_t>(10000 - frame % kFrames * 5);
}

soft::Voice* addRamp(soft::Mixer& mixer, uint32_t rate) {
  platform::SoundFormat format;
  format.channels = 2;
  format.samplesPerSecond = rate;
  format.blockAlign = 4;
  format.averageBytesPerSecond = rate * 4;
  const std::vector<uint8_t> pcm = rampPcm();
  return mixer.add(format, pcm.data(), static_cast<uint32_t>(pcm.size()));
}

std::vector<int16_t> mixFrames(soft::Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(2 * frames, 12345);
  mixer.mix(out.data(), frames);
  return out;
}

// Frames `out` holds from ramp frame `first` on (wrapping: the voice loops).
void expectRampFrom(const std::vector<int16_t>& out, int first) {
  for (size_t i = 0; i < out.size() / 2; ++i) {
    const int frame = first + static_cast<int>(i);
    ASSERT_EQ(out[2 * i], left(frame)) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], right(frame)) << "frame " << i;
  }
}

TEST(MixerWithoutResampler, AVoiceAtTheOutputRateLoopsSampleExact) {
  soft::Mixer mixer(kTuneRate);
  soft::Voice* voice = addRamp(mixer, kTuneRate);
  ASSERT_NE(voice, nullptr);
  mixer.play(voice, true);
  expectRampFrom(mixFrames(mixer, 2 * kFrames + 123), 0);
}

// As the web device does it: the tune starts at its format's rate on an
// output at the page's, then is given its playing rate and the output moves
// there. Whatever the order, nothing is skipped.
TEST(MixerWithoutResampler, AVoiceAtAnotherRateWaitsSilentForTheOutputToMove) {
  soft::Mixer mixer(48000);
  soft::Voice* voice = addRamp(mixer, 22050);
  ASSERT_NE(voice, nullptr);
  mixer.play(voice, true);
  for (const int16_t sample : mixFrames(mixer, 500)) ASSERT_EQ(sample, 0);
  mixer.setFrequency(voice, kTuneRate);
  for (const int16_t sample : mixFrames(mixer, 500)) ASSERT_EQ(sample, 0);
  mixer.setOutputRate(kTuneRate);
  expectRampFrom(mixFrames(mixer, kFrames + 10), 0);
}

TEST(MixerWithoutResampler, MovingTheOutputKeepsTheFrameHeard) {
  soft::Mixer mixer(kTuneRate);
  soft::Voice* voice = addRamp(mixer, kTuneRate);
  mixer.play(voice, true);
  mixFrames(mixer, 1234);
  mixer.setFrequency(voice, 32000);
  mixer.setOutputRate(32000);
  expectRampFrom(mixFrames(mixer, kFrames), 1234);
  EXPECT_EQ(mixer.frequency(voice), 32000u);
}

}  // namespace
