/*
 * Feeds generated 16-bit PCM to soft::Mixer and checks the interleaved stereo frames it returns.
 * The helpers turn sample values into bytes, register them as voices and pull output; a voice
 * stays silent until play is called. Sounds at the output rate are compared sample by sample,
 * while resampled ones are judged by pitch, level and timing, or against a second mixer given the
 * same calls. The last tests split the output into different block sizes and mix on a second
 * thread.
 */
#include "platform/soft/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

#include "tests/support/tone.h"

namespace {

// The output rate of the mixers here. A sound with this same rate needs no resampling, so its
// samples can be compared exactly.
constexpr int kOut = 48000;

// Derives the byte fields for 16-bit samples: two channels at 11025 give a block of 4 bytes and
// 44100 bytes per second. bitsPerSample keeps the struct's initial value.
platform::SoundFormat formatOf(uint16_t channels, uint32_t rate) {
  platform::SoundFormat format;
  format.channels = channels;
  format.samplesPerSecond = rate;
  format.blockAlign = static_cast<uint16_t>(2 * channels);
  format.averageBytesPerSecond = rate * format.blockAlign;
  return format;
}

// Little-endian 16-bit PCM of per-frame sample values, the same in every
// channel.
std::vector<uint8_t> pcmOf(const std::vector<int16_t>& frames, int channels) {
  std::vector<uint8_t> bytes;
  for (int16_t sample : frames) {
    for (int c = 0; c < channels; ++c) {
      // Low byte first, and the masks keep negative samples right: -2 is 0xFFFE and becomes FE,
      // FF.
      bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
      bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
  }
  return bytes;
}

// Starts at phase zero, so the sound loops without a jump only if hz * frames / rate is a whole
// number. The amplitude is the peak; the root mean square is that over the square root of 2.
std::vector<int16_t> sine(double hz, double rate, int frames, double amplitude = 16000) {
  std::vector<int16_t> out(frames);
  for (int i = 0; i < frames; ++i) {
    out[i] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  }
  return out;
}

// Distinct, slowly rising values: any skipped or repeated stretch shows.
std::vector<int16_t> ramp(int frames) {
  std::vector<int16_t> out(frames);
  // 64-bit arithmetic because i * 60000 passes the int range in the 40000-frame ramp. With 1000
  // frames the step is 60 and the values run from -30000 to 29940.
  for (int i = 0; i < frames; ++i)
    out[i] = static_cast<int16_t>(-30000 + int64_t{i} * 60000 / frames);
  return out;
}

// Keeps the PCM bytes next to the voice made from them, so the pointer given to add stays valid as
// long as the Sound lives.
struct Sound {
  soft::Voice* voice;
  std::vector<uint8_t> bytes;
};

Sound addSound(soft::Mixer& mixer, const std::vector<int16_t>& frames, uint32_t rate,
               int channels = 2) {
  // The bytes go into the Sound before their address is taken. Returning it moves the vector at
  // most, which keeps the same buffer.
  Sound sound{nullptr, pcmOf(frames, channels)};
  sound.voice = mixer.add(formatOf(static_cast<uint16_t>(channels), rate), sound.bytes.data(),
                          static_cast<uint32_t>(sound.bytes.size()));
  return sound;
}

// `frames` output frames, interleaved left, right.
std::vector<int16_t> mixFrames(soft::Mixer& mixer, size_t frames) {
  // The nonzero filler makes any sample that mix leaves unwritten show up, above all in the checks
  // for silence.
  std::vector<int16_t> out(2 * frames, 12345);
  mixer.mix(out.data(), frames);
  return out;
}

// begin and end count frames, not samples; end is cut to the frames present, so the default takes
// everything.
std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int which, size_t begin = 0,
                             size_t end = SIZE_MAX) {
  std::vector<int16_t> out;
  for (size_t i = begin; i < std::min(end, stereo.size() / 2); ++i)
    out.push_back(stereo[2 * i + which]);
  return out;
}

// Root mean square of consecutive windows.
std::vector<double> envelope(const std::vector<int16_t>& samples, size_t window) {
  std::vector<double> out;
  // A remainder shorter than the window is dropped. For a sine of peak 16000 and windows of whole
  // cycles each value is about 11314.
  for (size_t begin = 0; begin + window <= samples.size(); begin += window) {
    double sum = 0;
    for (size_t i = begin; i < begin + window; ++i) sum += double(samples[i]) * samples[i];
    out.push_back(std::sqrt(sum / window));
  }
  return out;
}

// Finds gaps in a tone. A 1000 Hz sine of peak 16000 moves about 2090 per output sample near zero,
// so an ordinary crossing leaves only a sample or so under 800, while a dropout leaves a long run.
size_t longestQuietRun(const std::vector<int16_t>& samples, int threshold) {
  size_t longest = 0, run = 0;
  for (int16_t s : samples) {
    run = std::abs(s) < threshold ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(MixerAdd, NeedsAWholeFrameOfSixteenBitPcm) {
  // The byte count must cover one frame: 4 bytes in stereo, 2 in mono. No channels, or samples of
  // 8 bits, are refused however much data there is.
  struct Case {
    uint16_t channels, bits;
    uint32_t bytes;
    bool accepted;
  };
  const Case cases[] = {{2, 16, 4, true},  {2, 16, 3, false},  {1, 16, 2, true}, {1, 16, 1, false},
                        {2, 16, 0, false}, {0, 16, 64, false}, {2, 8, 64, false}};
  // As large as the biggest byte count in the cases, so no case claims more data than exists.
  const std::vector<uint8_t> data(64, 1);
  for (const Case& c : cases) {
    soft::Mixer mixer(kOut);
    platform::SoundFormat format = formatOf(c.channels, 11025);
    // Set after formatOf, so in the 8-bit case only this field differs from a valid format.
    format.bitsPerSample = c.bits;
    EXPECT_EQ(mixer.add(format, data.data(), c.bytes) != nullptr, c.accepted)
        << c.channels << "ch " << c.bits << "bit " << c.bytes << "B";
  }
}

TEST(MixerSilence, NothingPlayingIsSilence) {
  soft::Mixer mixer(kOut);
  const Sound sound = addSound(mixer, sine(1000, 11025, 4410), 11025);
  for (int16_t s : mixFrames(mixer, 3000)) ASSERT_EQ(s, 0);  // added, not played
}

// At the output rate the stream copies: a looping voice is its PCM repeated
// exactly, with nothing lost or added at the wrap.
TEST(MixerLoop, AtTheOutputRateLoopsSampleExact) {
  for (int channels : {1, 2}) {
    soft::Mixer mixer(kOut);
    const std::vector<int16_t> source = ramp(1000);
    const Sound sound = addSound(mixer, source, kOut, channels);
    mixer.play(sound.voice, true);
    // Three and a half passes over the 1000 frames, so three wraps are crossed; output frame 2345
    // must be source frame 345.
    const std::vector<int16_t> out = mixFrames(mixer, 3500);
    for (size_t i = 0; i < 3500; ++i) {
      ASSERT_EQ(out[2 * i], source[i % 1000]) << channels << "ch frame " << i;
      // A mono source is heard on both sides at full value, so right is held to the same samples
      // as left.
      ASSERT_EQ(out[2 * i + 1], source[i % 1000]) << channels << "ch frame " << i;
    }
  }
}

TEST(MixerLoop, DropsATrailingPartialFrame) {
  soft::Mixer mixer(kOut);
  const std::vector<int16_t> source = ramp(300);
  std::vector<uint8_t> bytes = pcmOf(source, 2);
  // Reads as 32767, above the ramp's highest value of 29800. If it were kept, it would show at the
  // first wrap and push every later pass out of step.
  bytes.insert(bytes.end(), {0xFF, 0x7F});  // half a frame
  soft::Voice* voice = mixer.add(formatOf(2, kOut), bytes.data(), uint32_t(bytes.size()));
  mixer.play(voice, true);
  const std::vector<int16_t> out = mixFrames(mixer, 900);
  for (size_t i = 0; i < 900; ++i) ASSERT_EQ(out[2 * i], source[i % 300]) << i;
}

struct PitchCase {
  double toneHz;
  uint32_t sourceRate;  // of the PCM and its format
  uint32_t playRate;    // 0: the format's
  int channels;
  // toneHz times playRate over sourceRate: 1000 Hz recorded at 11025 and played at 8000 gives
  // 725.6 Hz.
  double expectedHz;
};

TEST(MixerPitch, ToneComesOutAtSourcePitchTimesRateRatio) {
  const PitchCase cases[] = {
      {1000, 11025, 0, 2, 1000},     {1000, 11025, 11025, 1, 1000}, {1000, 11025, 22050, 2, 2000},
      {1000, 11025, 8000, 2, 725.6}, {440, 44100, 0, 2, 440},       {3000, 96000, 0, 2, 3000},
      {500, 11025, 12127, 2, 550},
  };
  for (const PitchCase& c : cases) {
    soft::Mixer mixer(kOut);
    // Whole cycles, so the loop is seamless.
    const int frames = static_cast<int>(c.sourceRate);
    const Sound sound =
        addSound(mixer, sine(c.toneHz, c.sourceRate, frames), c.sourceRate, c.channels);
    // Set before play, so the whole output is at the new rate and no change falls inside the
    // measured stretch.
    if (c.playRate) mixer.setFrequency(sound.voice, c.playRate);
    mixer.play(sound.voice, true);
    // Two seconds cover at least one wrap even in the slowest case, where a pass lasts 11025 /
    // 8000, about 1.38 seconds.
    const std::vector<int16_t> out = mixFrames(mixer, kOut * 2);
    // The tolerance is 0.2 percent, 2 Hz at 1000.
    EXPECT_NEAR(support::tonePitch(channel(out, 0), kOut), c.expectedHz, c.expectedHz * 0.002)
        << c.toneHz << " Hz at " << c.sourceRate << " played at " << c.playRate;
    EXPECT_NEAR(support::tonePitch(channel(out, 1), kOut), c.expectedHz, c.expectedHz * 0.002);
  }
}

// A click at one frame of a looping sound recurs once per pass, every
// frames * out / in output frames, with no drift from pass to pass.
TEST(MixerLoop, PassLengthIsFramesTimesRateRatio) {
  const uint32_t rates[] = {11025, 22050, 44100, 8000, 12127, 32000, 96000};
  constexpr int kFrames = 2000;
  constexpr int kClick = 700;
  constexpr int kPasses = 12;
  for (uint32_t rate : rates) {
    std::vector<int16_t> source(kFrames, 0);
    source[kClick] = 30000;
    soft::Mixer mixer(kOut);
    const Sound sound = addSound(mixer, source, rate);
    mixer.play(sound.voice, true);
    // Often not a whole number: at 11025 a pass is about 8707.48 output frames. Rounding each pass
    // to 8707 would put the click some 5 frames early by the last pass, well outside the 1.5
    // allowed.
    const double pass = double(kFrames) * kOut / rate;
    const std::vector<int16_t> left = channel(mixFrames(mixer, size_t(pass * kPasses) + 100), 0);
    for (int k = 0; k < kPasses; ++k) {
      const double expected = (kClick + k * kFrames) * double(kOut) / rate;
      // Searches half a pass to either side of the expected place, so the window holds one click
      // only. The first click lies 0.35 of a pass in, hence the clamp at zero.
      const auto begin = left.begin() + std::lround(std::max(0.0, expected - pass / 2));
      const auto end =
          left.begin() + std::lround(std::min(expected + pass / 2, double(left.size())));
      const auto peak = std::max_element(begin, end);
      EXPECT_NEAR(double(peak - left.begin()), expected, 1.5) << rate << " pass " << k;
    }
  }
}

// A constant-amplitude tone keeps its amplitude through every wrap: the short
// loop wraps many times per chunk handed to the resampler.
TEST(MixerLoop, NoDipAtTheWrap) {
  for (uint32_t rate : {11025u, 44100u}) {
    soft::Mixer mixer(kOut);
    const int frames = static_cast<int>(rate / 25);  // 40 ms: 40 cycles of 1000 Hz
    const Sound sound = addSound(mixer, sine(1000, rate, frames), rate);
    mixer.play(sound.voice, true);
    const std::vector<int16_t> left = channel(mixFrames(mixer, kOut), 0);
    const std::vector<double> windows = envelope(left, 48);  // 1 ms, one cycle
    // Starts at the second window, so the onset of the voice is not judged.
    for (size_t w = 1; w < windows.size(); ++w) {
      ASSERT_NEAR(windows[w], 16000 / std::sqrt(2.0), 300) << rate << " window " << w;
    }
    EXPECT_LE(longestQuietRun(left, 800), 2u) << rate;
  }
}

// A looping voice plays a recording of the resampler's output once it has
// played its first period (and the frames that check it): loops repeating
// every 1920, 4800 and 320000 output frames come out exactly as from a mixer
// that may not record, through several periods, however the output is split.
// A loop whose period would not fit the limit goes on resampling.
TEST(MixerLoop, ALoopPlayedOnFromItsRecordingKeepsEverySample) {
  // A period ends when source and output frames line up again at a wrap. 441 frames at 11025 make
  // exactly 1920 output frames; 2000 at 44100 need 147 passes, 320000 frames; 20011 at 11025 would
  // need 12807040, which is the case that must not replay.
  struct Case {
    uint32_t rate;
    int frames;
    size_t outFrames;
    bool replays;
  };
  const Case cases[] = {{11025, 441, 40000, true},
                        {22050, 2205, 60000, true},
                        {44100, 2000, 700000, true},
                        {11025, 20011, 100000, false}};
  for (const Case& c : cases) {
    // A loud tone that does not end on a whole cycle, so the wrap clips.
    const std::vector<int16_t> source = sine(1010, c.rate, c.frames, 32000);
    // The limit of 0 forbids recording, so this mixer resamples throughout and serves as the
    // reference.
    soft::Mixer plain(kOut, 0);
    const Sound reference = addSound(plain, source, c.rate);
    plain.play(reference.voice, true);
    const std::vector<int16_t> expected = mixFrames(plain, c.outFrames);
    EXPECT_FALSE(plain.replaying(reference.voice));
    // Neither size divides the 1920-frame period, and 4999 is longer than it, so the switch to the
    // recording and its wraps fall inside blocks.
    for (size_t block : {size_t{800}, size_t{4999}}) {
      soft::Mixer mixer(kOut);
      const Sound sound = addSound(mixer, source, c.rate);
      mixer.play(sound.voice, true);
      std::vector<int16_t> out;
      for (size_t done = 0; done < c.outFrames; done += block) {
        const std::vector<int16_t> part = mixFrames(mixer, std::min(block, c.outFrames - done));
        out.insert(out.end(), part.begin(), part.end());
      }
      // Checked after the mixing, because replay begins only once the first period has been played
      // and checked.
      EXPECT_EQ(mixer.replaying(sound.voice), c.replays) << c.rate << " Hz, " << c.frames;
      const auto differ = std::mismatch(out.begin(), out.end(), expected.begin());
      // Matching samples alone would not show which path ran, hence the replaying check as well.
      // The sample index is halved to give a frame.
      EXPECT_EQ(differ.first, out.end())
          << c.rate << " Hz, " << c.frames << " frames, blocks of " << block
          << ": first differs at output frame " << (differ.first - out.begin()) / 2;
    }
  }
}

// Whatever ends the recording's use starts the voice afresh from the frame
// heard: a new rate, a rewind, playing it once.
TEST(MixerLoop, ARecordingIsLeftWhenTheRateOrModeChanges) {
  // 40 whole cycles, repeating every 1920 output frames, or every 960 once the rate is 22050. Each
  // 30000-frame stretch therefore leaves ample time to record and replay.
  const std::vector<int16_t> source = sine(1000, 11025, 441, 30000);
  soft::Mixer plain(kOut, 0);
  soft::Mixer mixer(kOut);
  const Sound reference = addSound(plain, source, 11025);
  const Sound sound = addSound(mixer, source, 11025);
  // Makes each call on both mixers, so their histories stay equal and any difference in output
  // comes from the recording.
  auto both = [&](auto call) {
    call(plain, reference.voice);
    call(mixer, sound.voice);
  };
  both([](soft::Mixer& m, soft::Voice* v) { m.play(v, true); });
  EXPECT_EQ(mixFrames(mixer, 30000), mixFrames(plain, 30000));
  ASSERT_TRUE(mixer.replaying(sound.voice));
  both([](soft::Mixer& m, soft::Voice* v) { m.setFrequency(v, 22050); });
  EXPECT_FALSE(mixer.replaying(sound.voice));
  EXPECT_EQ(mixFrames(mixer, 30000), mixFrames(plain, 30000));
  ASSERT_TRUE(mixer.replaying(sound.voice));
  both([](soft::Mixer& m, soft::Voice* v) { m.rewind(v); });
  EXPECT_EQ(mixFrames(mixer, 3000), mixFrames(plain, 3000));
  both([](soft::Mixer& m, soft::Voice* v) { m.stop(v); });
  // Both are stopped here. Mixing still goes on, so a replaying voice that ignored stop would
  // differ from the reference.
  EXPECT_EQ(mixFrames(mixer, 3000), mixFrames(plain, 3000));
  both([](soft::Mixer& m, soft::Voice* v) { m.play(v, false); });
  EXPECT_FALSE(mixer.replaying(sound.voice));
  EXPECT_EQ(mixFrames(mixer, 30000), mixFrames(plain, 30000));
}

TEST(MixerOnce, PlaysToTheEndThenIsSilent) {
  for (uint32_t rate : {11025u, 22050u, 96000u}) {
    soft::Mixer mixer(kOut);
    constexpr int kFrames = 3000;
    const Sound sound = addSound(mixer, sine(1000, rate, kFrames), rate);
    mixer.play(sound.voice, false);
    const std::vector<int16_t> out = channel(mixFrames(mixer, 20000), 0);
    // Where the sound should end in output frames: 13061 at 11025, 1500 at 96000. The 20000 frames
    // mixed reach past the end at every rate.
    const size_t end = size_t(double(kFrames) * kOut / rate);
    // The last stretch is heard at full amplitude (not cut short)...
    const std::vector<int16_t> tail(out.begin() + long(end) - 200, out.begin() + long(end) - 20);
    EXPECT_NEAR(envelope(tail, tail.size())[0], 16000 / std::sqrt(2.0), 400) << rate;
    // ... and after it nothing at all.
    size_t lastSound = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] != 0) lastSound = i;
    }
    // 24 output frames are half a millisecond, the leeway for where the resampled end falls.
    EXPECT_NEAR(double(lastSound), double(end), 24) << rate;
    for (int16_t s : mixFrames(mixer, 5000)) ASSERT_EQ(s, 0) << rate;
  }
}

TEST(MixerOnce, PlaysAgainFromTheStartOnceEnded) {
  soft::Mixer mixer(kOut);
  const Sound sound = addSound(mixer, ramp(500), kOut);
  mixer.play(sound.voice, false);
  const std::vector<int16_t> first = mixFrames(mixer, 800);
  // The 500 frames ended within the first 800, so play starts over here, whereas after stop it
  // resumes from the place reached.
  mixer.play(sound.voice, false);
  EXPECT_EQ(mixFrames(mixer, 800), first);
}

TEST(MixerSum, VoicesAddWithSaturation) {
  struct Case {
    int16_t a, b, sum;
  };
  // Sums beyond the 16-bit range stop at its ends instead of wrapping round: 20000 + 20000 gives
  // 32767, not -25536. The last case reaches both extremes yet sums to -1 unclipped.
  const Case cases[] = {{1000, -300, 700}, {20000, 20000, 32767}, {-20000, -20000, -32768},
                        {32767, 1, 32767}, {-32768, -1, -32768},  {-32768, 32767, -1}};
  for (const Case& c : cases) {
    soft::Mixer mixer(kOut);
    // The first voice plays its 400 frames once; the second loops every 300, so it wraps while
    // both sound and is alone from frame 400 on.
    const Sound a = addSound(mixer, std::vector<int16_t>(400, c.a), kOut);
    const Sound b = addSound(mixer, std::vector<int16_t>(300, c.b), kOut);
    mixer.play(a.voice, false);
    mixer.play(b.voice, true);
    const std::vector<int16_t> out = mixFrames(mixer, 500);
    for (size_t i = 0; i < 400; ++i) ASSERT_EQ(out[2 * i], c.sum) << c.a << "+" << c.b;
    for (size_t i = 400; i < 500; ++i) ASSERT_EQ(out[2 * i + 1], c.b) << "after a ended";
  }
}

TEST(MixerSum, KeepsLeftAndRightApart) {
  soft::Mixer mixer(kOut);
  const std::vector<uint8_t> frame = {0x10, 0x00, 0xF0, 0xFF};  // left 16, right -16
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), frame.begin(), frame.end());
  soft::Voice* voice = mixer.add(formatOf(2, kOut), bytes.data(), uint32_t(bytes.size()));
  mixer.play(voice, true);
  const std::vector<int16_t> out = mixFrames(mixer, 250);
  for (size_t i = 0; i < 250; ++i) {
    ASSERT_EQ(out[2 * i], 16);
    ASSERT_EQ(out[2 * i + 1], -16);
  }
}

// Rewinding gives the output of a voice just started, resampler included.
TEST(MixerRewind, RestartsFromTheFirstFrame) {
  for (bool playing : {true, false}) {
    soft::Mixer fresh(kOut);
    const Sound reference = addSound(fresh, sine(700, 11025, 11025), 11025);
    fresh.play(reference.voice, true);
    const std::vector<int16_t> expected = mixFrames(fresh, 6000);

    soft::Mixer mixer(kOut);
    const Sound sound = addSound(mixer, sine(700, 11025, 11025), 11025);
    mixer.play(sound.voice, true);
    // Stops between source frames, as 3333 output frames are about 765.55 at 11025. Resetting the
    // read position alone would leave the resampler's fraction and history behind.
    mixFrames(mixer, 3333);
    // The stopped variant shows that a rewind also takes effect on a voice that is not playing,
    // before play is called again.
    if (!playing) mixer.stop(sound.voice);
    mixer.rewind(sound.voice);
    if (!playing) mixer.play(sound.voice, true);
    EXPECT_EQ(mixFrames(mixer, 6000), expected) << (playing ? "playing" : "stopped");
  }
}

TEST(MixerStop, PausesAndResumesWhereItWas) {
  soft::Mixer mixer(kOut);
  const std::vector<int16_t> source = ramp(5000);
  const Sound sound = addSound(mixer, source, kOut);
  mixer.play(sound.voice, false);
  mixFrames(mixer, 1000);
  mixer.stop(sound.voice);
  // These silent frames must not move the position: the sound resumes at source frame 1000, not
  // 1700.
  for (int16_t s : mixFrames(mixer, 700)) ASSERT_EQ(s, 0);
  mixer.play(sound.voice, false);
  const std::vector<int16_t> out = mixFrames(mixer, 500);
  for (size_t i = 0; i < 500; ++i) ASSERT_EQ(out[2 * i], source[1000 + i]) << i;
}

TEST(MixerFrequency, ChangeMidPlayChangesPitchWithoutAGap) {
  soft::Mixer mixer(kOut);
  const Sound sound = addSound(mixer, sine(1000, 11025, 11025), 11025);
  mixer.play(sound.voice, true);
  const std::vector<int16_t> before = channel(mixFrames(mixer, 12345), 0);
  mixer.setFrequency(sound.voice, 22050);
  const std::vector<int16_t> after = channel(mixFrames(mixer, 24000), 0);
  EXPECT_NEAR(support::tonePitch(before, kOut), 1000, 2);
  EXPECT_NEAR(support::tonePitch(after, kOut), 2000, 4);

  // Ten milliseconds from either side of the change, joined so that a gap at the seam would show.
  std::vector<int16_t> around(before.end() - 480, before.end());
  around.insert(around.end(), after.begin(), after.begin() + 480);
  EXPECT_LE(longestQuietRun(around, 800), 2u);
  // An unbroken tone has a level near 11314 in each 1 ms window, which holds one cycle before the
  // change and two after it.
  for (double level : envelope(around, 48)) EXPECT_GT(level, 9000);
}

// The voice goes on from the frame being heard: a ramp continues without a
// jump when its rate changes (here into a plain copy, so values are exact).
TEST(MixerFrequency, ContinuesFromTheFrameHeard) {
  for (uint32_t from : {24000u, 11025u, kOut * 2u}) {
    soft::Mixer mixer(kOut);
    const std::vector<int16_t> source = ramp(40000);
    const Sound sound = addSound(mixer, source, from);
    mixer.play(sound.voice, false);
    // An odd count, so the position may fall between source frames: 7777 at 24000 is 3888.5. The
    // frame heard is the one begun, 3888, and from 11025 it is 1786.
    const size_t taken = 7777;
    mixFrames(mixer, taken);
    mixer.setFrequency(sound.voice, kOut);
    const std::vector<int16_t> out = channel(mixFrames(mixer, 100), 0);
    const auto heard = static_cast<size_t>(taken * double(from) / kOut);
    for (size_t i = 0; i < out.size(); ++i) {
      // Neighbouring ramp values differ by 1 or 2 here, so being off by a single frame fails.
      ASSERT_EQ(out[i], source[heard + i]) << from << " frame " << i;
    }
  }
}

TEST(MixerFrequency, ZeroIsSilentAndKeepsThePosition) {
  soft::Mixer mixer(kOut);
  const std::vector<int16_t> source = ramp(5000);
  const Sound sound = addSound(mixer, source, kOut);
  mixer.play(sound.voice, true);
  mixFrames(mixer, 1200);
  // The voice is still in its playing state; a nonzero rate alone brings it back, with no new call
  // to play.
  mixer.setFrequency(sound.voice, 0);
  for (int16_t s : mixFrames(mixer, 900)) ASSERT_EQ(s, 0);
  mixer.setFrequency(sound.voice, kOut);
  const std::vector<int16_t> out = mixFrames(mixer, 300);
  for (size_t i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i], source[1200 + i]) << i;
}

TEST(MixerRemove, RemovedVoiceFallsSilent) {
  soft::Mixer mixer(kOut);
  const Sound kept = addSound(mixer, std::vector<int16_t>(100, 50), kOut);
  const Sound gone = addSound(mixer, std::vector<int16_t>(100, 1000), kOut);
  mixer.play(kept.voice, true);
  mixer.play(gone.voice, true);
  // Both voices are heard first, 50 + 1000, so the later 50 proves that only the removed one went.
  EXPECT_EQ(mixFrames(mixer, 10)[0], 1050);
  mixer.remove(gone.voice);
  for (int16_t s : mixFrames(mixer, 300)) ASSERT_EQ(s, 50);
}

// The calls of a short session: two voices, rate changes, a rewind, a stop.
std::vector<int16_t> session(const std::vector<size_t>& blocks) {
  soft::Mixer mixer(kOut);
  const Sound tune = addSound(mixer, sine(300, 11025, 20000), 11025);
  const Sound click = addSound(mixer, sine(2000, 22050, 3000, 9000), 22050, 1);
  mixer.play(tune.voice, true);
  std::vector<int16_t> out;
  auto mix = [&](size_t frames) {
    // The same frames, in the given block sizes.
    for (size_t done = 0, b = 0; done < frames; ++b) {
      const size_t n = std::min(blocks[b % blocks.size()], frames - done);
      const std::vector<int16_t> part = mixFrames(mixer, n);
      out.insert(out.end(), part.begin(), part.end());
      done += n;
    }
  };
  mix(10000);
  mixer.play(click.voice, false);
  mix(5000);
  mixer.setFrequency(tune.voice, 13000);
  mix(20000);
  // The click lasts about 6530 output frames, so it ended long ago within the 25000 mixed since it
  // started.
  mixer.rewind(click.voice);
  mixer.setFrequency(click.voice, 30000);
  mix(3000);
  mixer.stop(tune.voice);
  mix(2000);
  // Resumes the tune where it was stopped, at the changed rate of 13000.
  mixer.play(tune.voice, true);
  mix(9000);
  return out;
}

TEST(MixerDeterminism, SameCallsGiveTheSameOutput) {
  const std::vector<int16_t> first = session({4096});
  EXPECT_EQ(session({4096}), first);
  // Two silent outputs would be equal as well; this shows that the session is really heard.
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 10000);
}

// How the output is split into mix calls (the audio thread's buffer size)
// does not change it.
TEST(MixerDeterminism, BlockSizesDoNotChangeTheOutput) {
  // Larger than any stretch of the session, so each one is mixed in a single call. The block size
  // of 1 is the other extreme, one call per frame.
  const std::vector<int16_t> whole = session({100000});
  EXPECT_EQ(session({1}), whole);
  EXPECT_EQ(session({512, 77, 1024}), whole);
  EXPECT_EQ(session({5000}), whole);
}

// Mixing on one thread while another adds, plays, retunes and removes voices.
TEST(MixerThreads, MixRunsAlongsideTheOtherCalls) {
  // Declared before the thread that captures it by reference, and the thread is joined before it
  // goes out of scope.
  soft::Mixer mixer(kOut);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<int16_t> buffer(2 * 256);
    while (!done) mixer.mix(buffer.data(), 256);
  });
  // One buffer serves all the voices and outlives the mixing.
  const std::vector<uint8_t> bytes = pcmOf(sine(440, 11025, 2000), 2);
  for (int i = 0; i < 100; ++i) {
    soft::Voice* voice = mixer.add(formatOf(2, 11025), bytes.data(), uint32_t(bytes.size()));
    mixer.play(voice, i % 2 == 0);
    mixer.setFrequency(voice, 8000 + 100 * i);
    mixer.rewind(voice);
    // Every tenth voice stays. Their numbers are even, so all ten are looping and still sound in
    // the final mix.
    if (i % 10 != 0) mixer.remove(voice);
  }
  done = true;
  // From here on only this thread uses the mixer, so the last mix sees a settled set of voices.
  audio.join();
  const std::vector<int16_t> out = mixFrames(mixer, 1000);
  // Fails only if every sample is zero, which would mean that the remaining loops were lost.
  EXPECT_NE(std::count(out.begin(), out.end(), 0), long(out.size()));
}

}  // namespace
