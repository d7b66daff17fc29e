// drifnox-media converting the user's own pictures and tunes: the intro run
// headless on what it wrote shows each picture scaled as asked and plays a
// tone at its own pitch with its whole length in every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <tuple>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/decode/ogg.h"
#include "programs/media/jpeg_header.h"
#include "samples/jpeg_encode.h"
#include "samples/low_pass.h"
#include "samples/picture_fit.h"
#include "samples/vorbis_encode.h"
#include "tests/programs/media/media_tool.h"
#include "tests/support/tone.h"

namespace media_test {
namespace {

// --- pictures ---

enum class Source { Jpeg, CmykJpeg, Png };

struct PictureCase {
  const char* name;
  int width;
  int height;
  Source source;
  FitAsked fit;
  bool transparent;  // the PNG's lower part fades out to nothing
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

std::array<double, 4> fadingColours(double u, double v) {
  auto c = smoothColours(u, v);
  const double t = std::clamp((v - 0.55) / 0.3, 0.0, 1.0);
  c[3] = 255 * (1 - t * t * (3 - 2 * t));
  return c;
}

ColourField fieldOf(const PictureCase& c) {
  return c.transparent ? ColourField(fadingColours) : ColourField(smoothColours);
}

std::vector<uint8_t> pictureFile(const PictureCase& c) {
  switch (c.source) {
    case Source::Jpeg:
      return media::encodeJpeg(sampled(fieldOf(c), c.width, c.height), 95);
    case Source::CmykJpeg:
      return media::encodeCmykJpeg(sampled(fieldOf(c), c.width, c.height), 95);
    case Source::Png:
      return pngOf(sampledRgba(fieldOf(c), c.width, c.height), c.width, c.height);
  }
  return {};
}

// What libjpeg's header says of a JPEG the tool wrote.
struct WrittenJpeg {
  int width = 0, height = 0, components = 0;
  bool progressive = true;
  bool fullChroma = false;  // every component 1 x 1
  int firstLumaStep = 0;    // the DC quantiser: 3 or less means quality 90 or more
  J_COLOR_SPACE space = JCS_UNKNOWN;
};

WrittenJpeg readWritten(const std::vector<uint8_t>& bytes) {
  WrittenJpeg w;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  w.width = static_cast<int>(cinfo.image_width);
  w.height = static_cast<int>(cinfo.image_height);
  w.components = cinfo.num_components;
  w.progressive = cinfo.progressive_mode != 0;
  w.space = cinfo.jpeg_color_space;
  w.fullChroma = true;
  for (int i = 0; i < cinfo.num_components; ++i) {
    w.fullChroma = w.fullChroma && cinfo.comp_info[i].h_samp_factor == 1 &&
                   cinfo.comp_info[i].v_samp_factor == 1;
  }
  w.firstLumaStep = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
  jpeg_destroy_decompress(&cinfo);
  return w;
}

struct Difference {
  double largest = 0;
  double mean = 0;
  int pixels = 0;
};

// Every picture pixel a pass draws in `frame`, against the scaled source.
Difference compareShown(const ShownFrames& shown, const PictureCase& c, bool passA, int frame) {
  const support::Frame& image = shown.frames.at(frame);
  const auto box = shown.captionBoxes.at(frame);
  Difference d;
  double sum = 0;
  for (int y = passA ? 0 : 1; y < 599; ++y) {
    if (passA && y == 1) continue;  // pass B's row in frame 1000
    const int s = stripRow(shown, passA, frame, y);
    for (int x = 0; x < 500; ++x) {
      const int sx = 300 + x;
      if (sx >= box[0] && sx < box[2] && y >= box[1] && y < box[3]) continue;
      bool nearEdge = false;
      const auto want = expectedPixel(fieldOf(c), c.width, c.height, c.fit, x, s, nearEdge);
      if (nearEdge) continue;
      const uint32_t seen = image.rgb(sx, y);
      const double got[3] = {double(seen >> 16 & 0xff), double(seen >> 8 & 0xff),
                             double(seen & 0xff)};
      for (int k = 0; k < 3; ++k) {
        const double diff = std::abs(got[k] - want[k]);
        d.largest = std::max(d.largest, diff);
        sum += diff;
      }
      ++d.pixels;
    }
  }
  d.mean = d.pixels ? sum / (3.0 * d.pixels) : 0;
  return d;
}

class ConvertedPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ConvertedPicture, ShowsTheSourceScaledAsAsked) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const PictureCase& c = GetParam();
  support::ScratchDir dir;
  const std::string input = c.source == Source::Png ? "input.png" : "input.jpg";
  writeBytes(input, pictureFile(c));
  const ToolRun run = runTool(". --ka " + input + " --lo " + input + " --fit " +
                              (c.fit == FitAsked::Cover ? "cover" : "contain"));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.out.find("wrote ./ka.jp: " + input + ", fitted: the show sees "), std::string::npos)
      << run.out;

  for (const char* name : {"ka.jp", "lo.jp"}) {
    const WrittenJpeg w = readWritten(readBytes(name));
    EXPECT_EQ(w.width, 800) << name;
    EXPECT_EQ(w.height, 600) << name;
    EXPECT_EQ(w.space, JCS_YCbCr) << name;
    EXPECT_FALSE(w.progressive) << name;
    EXPECT_TRUE(w.fullChroma) << name << " should be 4:4:4";
    EXPECT_LE(w.firstLumaStep, 3) << name << " should be quality 90 or better";
  }

  // Frame 1000 shows picture A on every row, frame 3000 picture B.
  const ShownFrames shown = showFrames(3000, {1000, 3000});
  for (const auto& [passA, frame] : {std::pair{true, 1000}, std::pair{false, 3000}}) {
    const Difference d = compareShown(shown, c, passA, frame);
    EXPECT_GT(d.pixels, 200000) << "frame " << frame;
    EXPECT_LE(d.largest, 12) << "frame " << frame;
    EXPECT_LE(d.mean, 2.5) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SizesFormatsAndFits, ConvertedPicture,
    ::testing::Values(
        PictureCase{"Photo1920x1080Cover", 1920, 1080, Source::Jpeg, FitAsked::Cover, false},
        PictureCase{"Photo1920x1080Contain", 1920, 1080, Source::Jpeg, FitAsked::Contain, false},
        PictureCase{"Portrait600x1600Cover", 600, 1600, Source::Jpeg, FitAsked::Cover, false},
        PictureCase{"Portrait600x1600Contain", 600, 1600, Source::Jpeg, FitAsked::Contain, false},
        PictureCase{"Tiny64x48", 64, 48, Source::Jpeg, FitAsked::Cover, false},
        PictureCase{"TransparentPng", 1000, 500, Source::Png, FitAsked::Contain, true},
        PictureCase{"CmykJpeg", 1024, 768, Source::CmykJpeg, FitAsked::Cover, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Photos of a camera's size with coloured stripes across them at known
// places: in the show, each stripe must stand at the screen column its place
// in the fitted picture gives (the wave moves rows, never columns).
struct Stripe {
  double at;  // across the upright picture, 0 its left edge, 1 its right
  std::array<double, 3> colour;
};

constexpr std::array<double, 3> kRed{230, 30, 30}, kGreen{30, 210, 40}, kBlue{40, 60, 230};

struct MarkerCase {
  const char* name;
  int width, height;  // as stored
  int orientation;    // Exif; 6: to be shown turned a quarter to the right
  const char* options;
  std::vector<std::pair<std::array<double, 3>, double>> wanted;  // colour, screen column
};

void PrintTo(const MarkerCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<Stripe> kStripes = {{0.02, kBlue}, {0.5, kRed}, {0.98, kGreen}};

// Grey with the stripes, each 1 % of the upright width; stored turned back
// when the camera asks for a quarter turn right.
std::array<double, 4> striped(double u, double v, bool storedTurned) {
  const double across = storedTurned ? 1 - v : u;
  for (const Stripe& s : kStripes) {
    if (std::abs(across - s.at) < 0.005) return {s.colour[0], s.colour[1], s.colour[2], 255};
  }
  return {128, 128, 128, 255};
}

// The mean screen column of the pixels near `colour` in the seen columns.
double columnOf(const support::Frame& frame, const std::array<double, 3>& colour, int& found) {
  double sum = 0;
  found = 0;
  for (int y = 0; y < 599; ++y) {
    for (int x = 300; x < 800; ++x) {
      const uint32_t p = frame.rgb(x, y);
      const double d = std::abs(double(p >> 16 & 0xff) - colour[0]) +
                       std::abs(double(p >> 8 & 0xff) - colour[1]) +
                       std::abs(double(p & 0xff) - colour[2]);
      if (d < 60) {
        sum += x;
        ++found;
      }
    }
  }
  return found ? sum / found : 0;
}

class FittedPhoto : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(FittedPhoto, ItsMarkersStandWhereTheFitPutsThem) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const MarkerCase& c = GetParam();
  support::ScratchDir dir;
  const bool turned = c.orientation == 6;
  const ColourField field = [turned](double u, double v) { return striped(u, v, turned); };
  std::vector<uint8_t> photo = media::encodeJpeg(sampled(field, c.width, c.height), 95);
  if (c.orientation != 1) photo = withOrientation(photo, c.orientation);
  writeBytes("photo.jpg", photo);
  const ToolRun run = runTool(std::string(". --ka photo.jpg ") + c.options);
  ASSERT_EQ(run.status, 0) << run.errors;

  // The scaled size noted is the one the web page computes for the same
  // upright picture.
  const std::vector<uint8_t> written = readBytes("ka.jp");
  const auto note =
      media::parseSeenPartNote(media::readJpegHeader(written.data(), written.size()).comment);
  ASSERT_TRUE(note.has_value());
  int width = 0, height = 0;
  media::fittedSize(turned ? c.height : c.width, turned ? c.width : c.height,
                    std::string(c.options) == "--fit contain", width, height);
  EXPECT_EQ(note->scaledWidth, width);
  EXPECT_EQ(note->scaledHeight, height);

  const ShownFrames shown = showFrames(1000, {1000});
  for (const auto& [colour, column] : c.wanted) {
    int found = 0;
    const double seen = columnOf(shown.frames.at(1000), colour, found);
    EXPECT_GT(found, 599) << "a stripe near column " << column << " is not seen";
    EXPECT_NEAR(seen, column, 2.5) << "the stripe meant for column " << column;
  }
}

// A stripe at `at` of a picture scaled to `scaled` columns, of which the
// seen 500 start at `from`, stands at screen column 300 + at * scaled - from.
double screenColumn(double at, double scaled, double from) {
  return 300 + at * scaled - from - 0.5;
}

INSTANTIATE_TEST_SUITE_P(
    LandscapePortraitAndTurned, FittedPhoto,
    ::testing::Values(
        // 2560 x 1600 covers 500 x 600 at 960 x 600: its centre 500 columns.
        MarkerCase{"LandscapeCover", 2560, 1600, 1, "", {{kRed, screenColumn(0.5, 960, 230)}}},
        MarkerCase{"LandscapeFocusRight",
                   2560,
                   1600,
                   1,
                   "--focus right",
                   {{kGreen, screenColumn(0.98, 960, 460)}, {kRed, screenColumn(0.5, 960, 460)}}},
        MarkerCase{"LandscapeFocusLeft",
                   2560,
                   1600,
                   1,
                   "--focus 0",
                   {{kBlue, screenColumn(0.02, 960, 0)}}},
        // Contained: 500 x 313, every edge seen.
        MarkerCase{"LandscapeContain",
                   2560,
                   1600,
                   1,
                   "--fit contain",
                   {{kBlue, screenColumn(0.02, 500, 0)},
                    {kRed, screenColumn(0.5, 500, 0)},
                    {kGreen, screenColumn(0.98, 500, 0)}}},
        // 1200 x 1600 covers at 500 x 667: the whole width, its middle rows.
        MarkerCase{"PortraitCover",
                   1200,
                   1600,
                   1,
                   "",
                   {{kBlue, screenColumn(0.02, 500, 0)}, {kGreen, screenColumn(0.98, 500, 0)}}},
        // Contained at 450 x 600, centred: 25 black columns either side.
        MarkerCase{"PortraitContain",
                   1200,
                   1600,
                   1,
                   "--fit contain",
                   {{kBlue, screenColumn(0.02, 450, -25)}, {kGreen, screenColumn(0.98, 450, -25)}}},
        // Stored 1600 x 1200 on its side; upright it is the 1200 x 1600 portrait.
        MarkerCase{"TurnedByItsCamera",
                   1600,
                   1200,
                   6,
                   "",
                   {{kBlue, screenColumn(0.02, 500, 0)}, {kGreen, screenColumn(0.98, 500, 0)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- tunes ---

constexpr double kToneSeconds = 1.5;
constexpr double kTone = 441;
constexpr double kWindow = 0.04;  // seconds per pitch estimate

// Pitch of each window of what was heard.
std::vector<double> pitches(const std::vector<int16_t>& heard) {
  return support::windowPitches(heard, kHeardRate, kWindow);
}

bool near(double value, double target) {
  return std::abs(value - target) < 0.08 * target;
}

struct TuneCase {
  const char* name;
  int channels;
  int rate;
  const char* extension;  // "ogg": our own Vorbis encoder; else ffmpeg's
  bool copied;            // already as the intro means it: written unchanged
};

void PrintTo(const TuneCase& c, std::ostream* out) {
  *out << c.name;
}

class ConvertedTune : public ::testing::TestWithParam<TuneCase> {};

TEST_P(ConvertedTune, HeardAtItsPitchWithItsWholeLengthEachPass) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const TuneCase& c = GetParam();
  support::ScratchDir dir;
  const std::vector<int16_t> pcm = markedTone(c.channels, c.rate, kToneSeconds, kTone);
  const std::string input = std::string("input.") + c.extension;
  if (std::string(c.extension) == "ogg") {
    writeBytes(input, media::encodeVorbis(pcm, c.channels, c.rate, 0.6f));
  } else {
    ASSERT_TRUE(encodeWithFfmpeg(pcm, c.channels, c.rate, input));
  }
  const ToolRun run = runTool(". --tune " + input);
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::vector<uint8_t> music = readBytes("music.ogg");
  if (c.copied) {
    EXPECT_EQ(music, readBytes(input)) << "a tune that suits the intro is kept";
  }
  decode::DecodedTune tune;
  ASSERT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
  EXPECT_EQ(tune.channels, 1);
  EXPECT_EQ(tune.rate, 22050);
  const double sourceFrames = double(pcm.size()) / c.channels;
  EXPECT_NEAR(tune.samplesPerChannel, sourceFrames * 22050 / c.rate, 1.0)
      << "the length at 22050 Hz, nothing added at either end";

  // Where the marker (twice the tone) starts again, a new pass begins.
  const auto heard = pitches(hear(static_cast<int>(2.6 * kToneSeconds * 60)));
  std::vector<size_t> passStarts;
  for (size_t i = 1; i < heard.size(); ++i) {
    if (near(heard[i], 2 * kTone) && !near(heard[i - 1], 2 * kTone)) passStarts.push_back(i);
  }
  ASSERT_GE(passStarts.size(), 2u) << "no repeat heard";
  for (size_t i = 1; i < passStarts.size(); ++i) {
    EXPECT_NEAR((passStarts[i] - passStarts[i - 1]) * kWindow, kToneSeconds, 2 * kWindow);
  }
  int markerWindows = 0, toneWindows = 0;
  double toneSum = 0;
  for (size_t i = passStarts.front(); i < passStarts.back(); ++i) {
    if (near(heard[i], 2 * kTone)) ++markerWindows;
    if (near(heard[i], kTone)) {
      ++toneWindows;
      toneSum += heard[i];
    }
  }
  EXPECT_NEAR(double(markerWindows) / (markerWindows + toneWindows), 1.0 / 3, 0.06);
  EXPECT_NEAR(toneSum / toneWindows, kTone, 0.015 * kTone);
}

INSTANTIATE_TEST_SUITE_P(RatesChannelsAndFormats, ConvertedTune,
                         ::testing::Values(TuneCase{"Mono8000Wav", 1, 8000, "wav", false},
                                           TuneCase{"Mono11025Vorbis", 1, 11025, "ogg", false},
                                           TuneCase{"Stereo44100Vorbis", 2, 44100, "ogg", false},
                                           TuneCase{"Stereo44100Mp3", 2, 44100, "mp3", false},
                                           TuneCase{"Surround48000Flac", 6, 48000, "flac", false},
                                           TuneCase{"Stereo48000Opus", 2, 48000, "opus", false},
                                           TuneCase{"Mono22050Vorbis", 1, 22050, "ogg", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoded tune's 16-bit samples.
std::vector<int16_t> samplesOf(const decode::DecodedTune& tune) {
  std::vector<int16_t> samples(tune.pcm.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(tune.pcm[2 * i] | tune.pcm[2 * i + 1] << 8);
  }
  return samples;
}

// The amplitude (full scale 1) of a sine of `frequency` in `samples`, from
// their correlation with it under a Hann window.
double toneLevel(std::span<const int16_t> samples, double rate, double frequency) {
  double s = 0, c = 0, weights = 0;
  const size_t n = samples.size();
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
    const double a = 2 * std::numbers::pi * frequency * double(i) / rate;
    s += w * samples[i] * std::sin(a);
    c += w * samples[i] * std::cos(a);
    weights += w;
  }
  return 2 * std::hypot(s, c) / weights / 32768;
}

// The show plays every other sample of the 22050 Hz stream on each channel,
// 11025 a second: a tone above 5512.5 Hz would come out folded down (8 kHz
// as 3025 Hz, at full level). Converted, such tones are gone; those below
// 5 kHz keep their level.
TEST(ConvertedTune, KeepsWhatEachChannelCarriesAndFoldsNothingDown) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  constexpr double kLevel = 12000.0 / 32768;
  for (const double tone : {1000.0, 4500.0, 5800.0, 8000.0, 10000.0}) {
    SCOPED_TRACE(tone);
    support::ScratchDir dir;
    std::vector<int16_t> pcm(2 * 44100 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
      pcm[i] = static_cast<int16_t>(
          std::lrint(12000 * std::sin(2 * std::numbers::pi * tone * double(i / 2) / 44100)));
    }
    ASSERT_TRUE(encodeWithFfmpeg(pcm, 2, 44100, "tone.wav"));
    ASSERT_EQ(runTool(". --tune tone.wav").status, 0);

    const std::vector<uint8_t> music = readBytes("music.ogg");
    decode::DecodedTune tune;
    ASSERT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
    const std::vector<int16_t> converted = samplesOf(tune);
    const auto middle = std::span(converted).subspan(5000, 30000);
    const auto heard = hear(120);
    const auto heardMiddle = std::span(heard).subspan(kHeardRate / 4, kHeardRate);
    const double folded = toneLevel(heardMiddle, kHeardRate, 11025 - tone);
    if (tone < 5000) {
      EXPECT_NEAR(toneLevel(middle, 22050, tone), kLevel, 0.02 * kLevel) << "kept whole";
      EXPECT_NEAR(support::tonePitch(heardMiddle, kHeardRate), tone, 0.01 * tone);
    } else {
      EXPECT_LT(toneLevel(middle, 22050, tone), 0.001 * kLevel) << "filtered out";
      EXPECT_LT(folded, 0.001 * kLevel) << "heard folded down to " << 11025 - tone << " Hz";
    }
  }
}

// The web page's low-pass, which stands in for the resampler's filter
// there: a tone's level after it, measured in the middle, away from the
// ends; its delay is taken out, so a tone stays in phase.
TEST(LowPassForTheShow, KeepsWhatEachChannelCarriesAndStopsTheRest) {
  const size_t count = 22050;
  for (const auto& [tone, lowest, highest] :
       {std::tuple{1000.0, 0.9999, 1.0001}, std::tuple{4900.0, 0.999, 1.001},
        std::tuple{5512.5, 0.0, 3.2e-5}, std::tuple{8000.0, 0.0, 3.2e-5}}) {
    SCOPED_TRACE(tone);
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
      samples[i] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * tone * double(i) / 22050));
    }
    const std::vector<float> out = media::lowPassForTheShow(samples);
    ASSERT_EQ(out.size(), count);
    double in = 0, kept = 0, along = 0;
    for (size_t i = 2000; i < count - 2000; ++i) {
      in += double(samples[i]) * samples[i];
      kept += double(out[i]) * out[i];
      along += double(samples[i]) * out[i];
    }
    const double gain = std::sqrt(kept / in);
    EXPECT_GE(gain, lowest);
    EXPECT_LE(gain, highest);
    if (tone < 5000) {
      EXPECT_GT(along / std::sqrt(in * kept), 0.9999) << "out of phase";
    }
  }
}

// Vorbis keeps its channels in an order of its own (front left, centre,
// front right, rear left, rear right, low frequency): each must reach the
// mix-down as what it is. The low-frequency channel is left out of a mono
// mix, the centre kept. (The encoder keeps only low tones in the
// low-frequency channel: the tone is 80 Hz.)
TEST(ConvertedTune, SurroundVorbisChannelsKeepTheirPlaces) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const auto& [channel, heard] : {std::pair{1, true}, std::pair{5, false}}) {
    SCOPED_TRACE(channel);
    support::ScratchDir dir;
    std::vector<int16_t> pcm(48000 * 6, 0);
    for (size_t f = 0; f < 48000; ++f) {
      pcm[f * 6 + size_t(channel)] = static_cast<int16_t>(
          std::lrint(12000 * std::sin(2 * std::numbers::pi * 80 * f / 48000.0)));
    }
    writeBytes("surround.ogg", media::encodeVorbis(pcm, 6, 48000, 0.6f));
    const ToolRun run = runTool(". --tune surround.ogg");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<uint8_t> music = readBytes("music.ogg");
    decode::DecodedTune tune;
    ASSERT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
    double energy = 0;
    for (const int16_t sample : samplesOf(tune)) energy += (sample / 32768.0) * (sample / 32768.0);
    const double level = std::sqrt(energy / tune.samplesPerChannel);
    if (heard) {
      EXPECT_GT(level, 0.05);
    } else {
      EXPECT_LT(level, 0.01);
    }
  }
}

// A tone of whole cycles loops without a seam; converted, it still does:
// no silence is added at either end.
TEST(ConvertedLoop, StaysSeamless) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* input : {"loop.flac", "loop.mp3"}) {
    SCOPED_TRACE(input);
    support::ScratchDir dir;
    // 441 cycles in exactly one second.
    std::vector<int16_t> pcm(44100 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
      pcm[i] = static_cast<int16_t>(
          std::lrint(12000 * std::sin(2 * std::numbers::pi * kTone * double(i / 2) / 44100)));
    }
    ASSERT_TRUE(encodeWithFfmpeg(pcm, 2, 44100, input));
    const ToolRun run = runTool(std::string(". --tune ") + input);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The loudest sample of every 5 ms stays near the tone's amplitude
    // through every wrap (one a second).
    const auto heard = hear(200);
    const size_t window = kHeardRate / 200;
    for (size_t start = 0; start + window <= heard.size(); start += window) {
      int peak = 0;
      for (size_t i = start; i < start + window; ++i)
        peak = std::max(peak, std::abs(int{heard[i]}));
      ASSERT_GT(peak, 7000) << "a dip at " << double(start) / kHeardRate << " s";
    }
  }
}

}  // namespace
}  // namespace media_test
