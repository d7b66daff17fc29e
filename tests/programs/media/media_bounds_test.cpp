// drifnox-media on inputs that would cost it without end: tunes longer
// than the intro keeps are cut there with a note, however slowly their
// source runs; pictures too large to decode are refused before ffmpeg makes
// room for them; a tune file too large for the intro is left to ffmpeg to
// read piece by piece.
#include <gtest/gtest.h>

#include <span>

#include "platform/decode/ogg.h"
#include "platform/device.h"
#include "programs/media/media_limits.h"
#include "samples/vorbis_encode.h"
#include "tests/programs/media/media_tool.h"
#include "tests/support/tone.h"

namespace media_test {
namespace {

constexpr double kTone = 441;
const char* const kCutNote = "longer than the 12 min 40.9 s the intro keeps of a tune";

decode::DecodedTune decodedMusic() {
  const std::vector<uint8_t> music = readBytes("music.ogg");
  decode::DecodedTune tune;
  EXPECT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
  return tune;
}

std::span<const int16_t> samplesOf(const decode::DecodedTune& tune) {
  return {reinterpret_cast<const int16_t*>(tune.pcm.data()), tune.pcm.size() / 2};
}

struct LengthCase {
  const char* name;
  int rate;
  int64_t samples;        // of the source, mono
  const char* extension;  // "ogg": our own Vorbis encoder, read by the intro's decoder
  bool cut;               // to the longest tune
};

void PrintTo(const LengthCase& c, std::ostream* out) {
  *out << c.name;
}

class TuneLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TuneLength, NeverPastTheLongestTheIntroKeeps) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const LengthCase& c = GetParam();
  support::ScratchDir dir;
  const std::vector<int16_t> pcm = markedTone(1, c.rate, double(c.samples) / c.rate, kTone);
  ASSERT_EQ(int64_t(pcm.size()), c.samples);
  const std::string input = std::string("input.") + c.extension;
  if (std::string(c.extension) == "ogg") {
    writeBytes(input, media::encodeVorbis(pcm, 1, c.rate, 0.1f));
  } else {
    ASSERT_TRUE(encodeWithFfmpeg(pcm, 1, c.rate, input));
  }
  const ToolRun run = runTool(". --tune " + input);
  ASSERT_EQ(run.status, 0) << run.errors;
  if (c.cut) {
    EXPECT_EQ(run.errors, "drifnox-media: " + input + ": " + kCutNote +
                              "; only its first 12 min 40.9 s are written\n");
  } else {
    EXPECT_EQ(run.errors, "");
  }
  const decode::DecodedTune tune = decodedMusic();
  EXPECT_EQ(tune.rate, 22050);
  const double kept = c.cut ? double(media::kMostTuneSamples) : double(c.samples) * 22050 / c.rate;
  EXPECT_NEAR(double(tune.samplesPerChannel), kept, 1.0);
  if (c.rate >= 8000) {
    // What is kept is the start: the marker (twice the tone) first.
    const auto samples = samplesOf(tune);
    const auto first = support::windowPitches(samples.first(4410), 22050, 0.04);
    const auto last = support::windowPitches(samples.last(4410), 22050, 0.04);
    ASSERT_FALSE(first.empty() || last.empty());
    EXPECT_NEAR(first.back(), 2 * kTone, 0.02 * kTone);
    EXPECT_NEAR(last.front(), kTone, 0.02 * kTone);
  }
}

constexpr int64_t kLongest = media::kMostTuneSamples;

INSTANTIATE_TEST_SUITE_P(
    Sources, TuneLength,
    ::testing::Values(LengthCase{"Short", 8000, 12000, "wav", false},
                      LengthCase{"TheLongest", 22050, kLongest, "wav", false},
                      LengthCase{"OneSampleOver", 22050, kLongest + 1, "wav", true},
                      // 120 KB of samples at 1 Hz: 17 hours, and 34 at 22050 Hz.
                      LengthCase{"HoursAt1Hz", 1, 61440, "wav", true},
                      LengthCase{"LongVorbis", 8000, 8000 * 1530, "ogg", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  uint32_t width;
  uint32_t height;
  bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, RefusedPastTheLargestBeforeDecoding) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const SizeCase& c = GetParam();
  support::ScratchDir dir;
  writeBytes("picture.png", whitePng(c.width, c.height));
  const ToolRun run = runTool("show --ka picture.png");
  if (!c.refused) {
    EXPECT_EQ(run.status, 0) << run.errors;
    decode::RgbImage image;
    const std::vector<uint8_t> ka = readBytes("show/ka.jp");
    ASSERT_TRUE(decode::decodeJpeg(ka.data(), ka.size(), image));
    EXPECT_GE(image.rgb[3 * (300 * 800 + 400)], 250) << "white";
    return;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("drifnox-media: picture.png: a picture of " + std::to_string(c.width) +
                            " × " + std::to_string(c.height)),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("larger than the 120 megapixels drifnox-media converts"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists("show"));
  // Decoded, the picture alone would take a gigabyte.
  EXPECT_LT(run.peakKilobytes, 200 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSize,
                         ::testing::Values(SizeCase{"Wide30000x600", 30000, 600, false},
                                           SizeCase{"Huge16000x16000", 16000, 16000, true},
                                           SizeCase{"Tall4000x40000", 4000, 40000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tune file larger than the intro reads is not read whole: ffmpeg reads
// it piece by piece and finds the tune at its start.
TEST(OversizedTune, ConvertedWithoutBeingReadWhole) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir dir;
  writeBytes("huge.ogg", media::encodeVorbis(markedTone(2, 44100, 1.5, kTone), 2, 44100, 0.4f));
  std::filesystem::resize_file("huge.ogg", platform::kMaxMediaFileBytes + (1 << 20));
  const ToolRun run = runTool(". --tune huge.ogg");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NEAR(double(decodedMusic().samplesPerChannel), 1.5 * 22050, 2048);
  EXPECT_LT(run.peakKilobytes, int64_t{platform::kMaxMediaFileBytes >> 10} / 2) << "read whole";
}

}  // namespace
}  // namespace media_test
