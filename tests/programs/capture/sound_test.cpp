// The WAV file: everything heard, 16-bit stereo at 48000 Hz, exactly
// 48000 / rate frames a frame with the remainder carried.
#include <gtest/gtest.h>

#include "intro/run_intro.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace capture_test {
namespace {

using SoundTest = CaptureTest;

// A run's --frames and --rate, and the stereo sample pairs its WAV file must then hold.
struct Length {
  int frames;
  int rate;
  size_t soundFrames;
};

TEST_F(SoundTest, TheSoundLastsAsLongAsTheFramesAtTheirRate) {
  // The expected length is frames * 48000 / rate, rounded down: 3 frames at 7 Hz give 144000 / 7 =
  // 20571.4, so 20571.
  for (const Length l : {Length{600, 60, 480000}, Length{500, 50, 480000}, Length{1, 60, 800},
                         Length{3, 7, 20571}, Length{10, 1000, 480}}) {
    SCOPED_TRACE(std::to_string(l.frames) + " frames at " + std::to_string(l.rate) + " Hz");
    const auto wav = output("sound.wav");
    const auto run = runCapture({"--dir", mediaDir(), "--frames", std::to_string(l.frames),
                                 "--rate", std::to_string(l.rate), "--wav", wav});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavSound sound = readWav(wav);
    ASSERT_TRUE(sound.loaded);
    EXPECT_EQ(sound.format, 1);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 48000);
    EXPECT_EQ(sound.bitsPerSample, 16);
    // The RIFF size leaves out its own 8-byte header: 36 bytes of other headers plus two per
    // sample. One frame at 60 Hz has 800 pairs, or 1600 samples, which makes 3236.
    EXPECT_EQ(sound.riffSize, 36 + sound.samples.size() * 2);
    EXPECT_EQ(sound.frames(), l.soundFrames);
  }
}

TEST_F(SoundTest, TheSamplesAreTheOnesTheDevicePlaysInOrderAndChannel) {
  constexpr int kFrames = 90;
  const auto wav = output("sound.wav");
  const auto run =
      runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrames), "--wav", wav});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  headless::HeadlessDevice device;
  std::vector<int16_t> played;
  // Set before the show runs, so that the first block is caught too. The frames count pairs, hence
  // twice as many values to copy.
  device.onSound = [&](const int16_t* samples, size_t frames) {
    played.insert(played.end(), samples, samples + 2 * frames);
  };
  support::runIntroFor(device, kFrames);
  const WavSound sound = readWav(wav);
  ASSERT_TRUE(sound.loaded);
  // The tune is heard, so silence in the file could not pass.
  ASSERT_NE(std::count(played.begin(), played.end(), 0), static_cast<long>(played.size()));
  // Vector equality covers the length as well as each value in order, so a missing or repeated
  // block fails.
  EXPECT_TRUE(sound.samples == played);
}

}  // namespace
}  // namespace capture_test
