// The tune as heard: every channel count and rate plays the way the fixed
// 11025 frames-per-second rate makes it, loops without a gap, and any tune
// that can't be had leaves the run silent and says nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "intro/run_intro.h"
#include "platform/decode/ogg.h"
#include "platform/runtime.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/platform/runtime_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/tone.h"

namespace {

constexpr int kHeardRate = 48000;
constexpr double kWindow = 0.04;  // seconds per frequency estimate

// A tone of frequency `first` for the first quarter of `seconds`, then
// `rest`, in every channel: the switch marks where each pass begins.
std::vector<uint8_t> markedTune(int channels, int rate, double seconds, double first, double rest) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<int16_t> pcm;
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    phase += 2 * std::numbers::pi * (i < frames / 4 ? first : rest) / rate;
    const auto sample = static_cast<int16_t>(std::lrint(12000 * std::sin(phase)));
    for (int c = 0; c < channels; ++c) pcm.push_back(sample);
  }
  return media::encodeVorbis(pcm, channels, rate, 0.6f);
}

// Left channel of everything heard in a headless run of `iterations` frames.
std::vector<int16_t> hear(int iterations, int* messageBoxes = nullptr) {
  headless::HeadlessDevice device;
  std::vector<int16_t> left;
  device.onSound = [&left](const int16_t* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i) left.push_back(samples[2 * i]);
  };
  support::runIntroFor(device, iterations);
  if (messageBoxes) *messageBoxes = static_cast<int>(device.messageBoxes().size());
  return left;
}

// The pitch of each window.
std::vector<double> frequencies(const std::vector<int16_t>& heard) {
  return support::windowPitches(heard, kHeardRate, kWindow);
}

bool near(double value, double target) {
  return std::abs(value - target) < 0.08 * target;
}

struct HeardCase {
  const char* name;
  int channels;
  int rate;
  double speed;        // heard speed and pitch relative to the tune
  double passPerTune;  // one pass as heard, in tune lengths
  double markedShare;  // share of a pass at the first quarter's tone
};

class WhatIsHeard : public ::testing::TestWithParam<HeardCase> {};

TEST_P(WhatIsHeard, PitchPassLengthAndWhichPartPlays) {
  const HeardCase& c = GetParam();
  const double seconds = 1.2;
  const double first = 1600, rest = 800;
  support::ScratchDir dir;
  dir.write("music.ogg", markedTune(c.channels, c.rate, seconds, first, rest));
  const double pass = seconds * c.passPerTune;
  const auto heard = hear(static_cast<int>(std::ceil(2.6 * pass * 60)));
  const auto freqs = frequencies(heard);
  const double heardFirst = first * c.speed, heardRest = rest * c.speed;

  // Where the first tone starts again, a new pass begins.
  std::vector<size_t> passStarts;
  for (size_t i = 1; i < freqs.size(); ++i) {
    if (near(freqs[i], heardFirst) && !near(freqs[i - 1], heardFirst)) passStarts.push_back(i);
  }
  ASSERT_GE(passStarts.size(), 2u) << "no repeat heard";
  // Over whole passes only: which share of a pass is the first tone.
  int firstWindows = 0, restWindows = 0, otherWindows = 0;
  double restSum = 0;
  for (size_t i = passStarts.front(); i < passStarts.back(); ++i) {
    if (near(freqs[i], heardFirst)) {
      ++firstWindows;
    } else if (near(freqs[i], heardRest)) {
      ++restWindows;
      restSum += freqs[i];
    } else {
      ++otherWindows;
    }
  }
  for (size_t i = 1; i < passStarts.size(); ++i) {
    EXPECT_NEAR((passStarts[i] - passStarts[i - 1]) * kWindow, pass, 2 * kWindow);
  }
  EXPECT_NEAR(double(firstWindows) / (firstWindows + restWindows), c.markedShare, 0.06);
  // Averaged over the pass, the pitch is right to within 1.5 %.
  EXPECT_NEAR(restSum / restWindows, heardRest, 0.015 * heardRest);
  // Only the two tones: windows across a change of tone are the only others.
  EXPECT_LE(otherWindows, 2 * int(passStarts.size()));
}

INSTANTIATE_TEST_SUITE_P(ChannelsAndRates, WhatIsHeard,
                         ::testing::Values(HeardCase{"Mono22050", 1, 22050, 1.0, 1.0, 0.25},
                                           HeardCase{"Mono44100", 1, 44100, 0.5, 2.0, 0.25},
                                           HeardCase{"Mono11025", 1, 11025, 2.0, 0.5, 0.25},
                                           HeardCase{"Stereo44100", 2, 44100, 0.25, 2.0, 0.5},
                                           HeardCase{"Stereo22050", 2, 22050, 0.5, 1.0, 0.5},
                                           HeardCase{"Stereo11025", 2, 11025, 1.0, 0.5, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 441 Hz tone at 22050 Hz: exactly 50 samples a cycle, 441 cycles in the
// one-second tune, so its loop is seamless in the signal itself.
std::vector<uint8_t> seamlessTone() {
  std::vector<int16_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] =
        static_cast<int16_t>(std::lrint(12000 * std::sin(2 * std::numbers::pi * 441 * i / 22050)));
  }
  return media::encodeVorbis(pcm, 1, 22050, 0.6f);
}

// The loudest sample of every 5 ms stays near the tone's amplitude.
void expectNoDip(const std::vector<int16_t>& heard) {
  const size_t window = kHeardRate / 200;
  for (size_t start = 0; start + window <= heard.size(); start += window) {
    int peak = 0;
    for (size_t i = start; i < start + window; ++i) peak = std::max(peak, std::abs(int{heard[i]}));
    ASSERT_GT(peak, 9000) << "a dip at " << double(start) / kHeardRate << " s";
  }
}

TEST(Tune, TheWrapFromLastFrameToFirstInsertsNoSilence) {
  support::ScratchDir dir;
  dir.write("music.ogg", seamlessTone());
  expectNoDip(hear(200));  // through every wrap, one a second
}

// The window leaving the foreground and coming back does not touch the tune:
// it plays on, whatever window is in front.
TEST(Tune, SwitchingAwayDoesNotSilenceIt) {
  support::ScratchDir dir;
  dir.write("music.ogg", seamlessTone());
  headless::HeadlessDevice device;
  std::vector<int16_t> left;
  device.onSound = [&left](const int16_t* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i) left.push_back(samples[2 * i]);
  };
  device.onPump = [](headless::HeadlessDevice& d, int pump) {
    if (pump == 20) d.postActivation(false);
    if (pump == 150) d.postActivation(true);
  };
  support::runIntroFor(device, 200);
  ASSERT_EQ(left.size(), 200u * 800);
  expectNoDip(left);
}

// Heard at 11025 frames a second, the sound card plays the sound's own
// frames: a mono tune's samples in order, even-numbered ones on the left and
// odd-numbered on the right.
TEST(Tune, AMonoTunePairsEvenSamplesLeftAndOddRight) {
  // A tone whose neighbouring samples differ, so that a swap shows.
  const auto tune =
      media::encodeVorbis(media::sineTones({523.25}, 0.4, 22050, 22050), 1, 22050, 0.6f);
  decode::DecodedTune decoded;
  ASSERT_TRUE(decode::decodeOggVorbis(tune.data(), tune.size(), decoded));
  ASSERT_EQ(decoded.channels, 1);
  std::vector<int16_t> samples(decoded.pcm.size() / 2);
  std::memcpy(samples.data(), decoded.pcm.data(), samples.size() * 2);

  support::ScratchDir dir;
  dir.write("music.ogg", tune);
  headless::HeadlessDevice device({.soundRate = 11025});
  std::vector<int16_t> heard;  // interleaved, left first
  device.onSound = [&heard](const int16_t* block, size_t frames) {
    heard.insert(heard.end(), block, block + 2 * frames);
  };
  support::runIntroFor(device, 50);
  ASSERT_GE(heard.size(), 2000u);
  for (size_t frame = 0; frame < 1000; ++frame) {
    ASSERT_EQ(heard[2 * frame], samples[2 * frame]) << "left of frame " << frame;
    ASSERT_EQ(heard[2 * frame + 1], samples[2 * frame + 1]) << "right of frame " << frame;
  }
}

// The format handed to the device: always 16-bit stereo PCM at the first
// link's rate, 2 x S bytes long for S samples per channel over all links.
struct FormatCase {
  const char* name;
  std::vector<std::pair<int, int>> links;  // channels, rate; 4410 frames each
  uint32_t rate;
};

class SoundFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormat, IsStereo16BitPcmAtTheFirstLinksRate) {
  const FormatCase& c = GetParam();
  constexpr int kFrames = 4410;
  std::vector<uint8_t> file;
  uint32_t serial = 1;
  for (const auto& [channels, rate] : c.links) {
    const auto link = media::encodeVorbis(
        media::sineTones(std::vector<double>(channels, 440.0), 0.4, rate, kFrames), channels, rate,
        0.5f, serial++);
    file.insert(file.end(), link.begin(), link.end());
  }
  support::ScratchDir dir;
  dir.write("music.ogg", file);
  headless::HeadlessDevice device;
  support::runIntroFor(device, 2);
  ASSERT_EQ(device.soundsMade().size(), 1u);
  const platform::SoundFormat& f = device.soundsMade()[0].format;
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSecond, c.rate);
  EXPECT_EQ(f.averageBytesPerSecond, 4 * c.rate);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.extraBytes, 0);
  EXPECT_EQ(device.soundsMade()[0].bytes, 2u * kFrames * c.links.size());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SoundFormat,
    ::testing::Values(FormatCase{"Mono22050", {{1, 22050}}, 22050},
                      FormatCase{"Stereo44100", {{2, 44100}}, 44100},
                      FormatCase{"ChainedTakesTheFirstLinksRate", {{1, 22050}, {1, 44100}}, 22050}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilentCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;  // none: no file at all
};

class SilentRun : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentRun, NoMessageAndNothingHeard) {
  support::ScratchDir dir;
  if (GetParam().file) dir.write("music.ogg", GetParam().file());
  int boxes = -1;
  const auto heard = hear(30, &boxes);
  EXPECT_EQ(boxes, 0);
  ASSERT_EQ(heard.size(), 30u * 800);
  for (int16_t s : heard) ASSERT_EQ(s, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Unplayable, SilentRun,
    ::testing::Values(
        SilentCase{"Missing", nullptr}, SilentCase{"Empty", [] { return std::vector<uint8_t>{}; }},
        SilentCase{"NotOggVorbis",
                   [] { return std::vector<uint8_t>{'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7}; }},
        SilentCase{"NoSamples", [] { return media::encodeVorbis({}, 1, 22050, 0.5f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tune, DamagedPagesInsideAValidStreamStillPlay) {
  auto tune = markedTune(1, 22050, 12.0, 1600, 800);
  // Spoil a run of bytes in the middle: that page fails its checksum.
  for (size_t i = tune.size() / 2; i < tune.size() / 2 + 32; ++i) tune[i] ^= 0x5a;
  support::ScratchDir dir;
  dir.write("music.ogg", tune);
  const auto freqs = frequencies(hear(600));
  int heardTone = 0;
  for (double f : freqs) heardTone += near(f, 1600) || near(f, 800);
  EXPECT_GT(heardTone, 0.7 * freqs.size());
}

// A rate of 0 or below is refused and changes nothing: every back end alike,
// where DirectSound alone would read 0 as the format's own rate.
class SoundRate : public RuntimeWithScreen {};

TEST_F(SoundRate, ZeroOrBelowIsRefusedAndNeverReachesTheDevice) {
  dir.write("music.ogg", seamlessTone());
  ASSERT_EQ(LoadSoundFile(0, "music.ogg"), 1);
  ASSERT_EQ(StartSound(0, 1), 1);
  EXPECT_EQ(SetSoundFrequency(0, 11025), 1);
  EXPECT_EQ(SetSoundFrequency(0, 0), 0);
  EXPECT_EQ(SetSoundFrequency(0, -11025), 0);
  EXPECT_EQ(SetSoundFrequency(1, 11025), 0) << "no sound 1";
  EXPECT_EQ(support::callsStartingWith(*device, {"setSoundFrequency"}),
            (std::vector<std::string>{"setSoundFrequency 11025"}));
}

}  // namespace
