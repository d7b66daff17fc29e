// drifnox-media run as a program, its output loaded with our own decoders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"
#include "platform/decode/ogg.h"
#include "tools/media/tune.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Single quotes keep the shell from splitting or expanding the path, which must hold no single
// quote itself.
std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text.append(path.string()).push_back('\'');
  return text;
}

// Gives each test a temporary folder of its own, removed with its contents afterwards, and a way
// to run the program through the shell.
class DrifnoxMedia : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "drifnox-media-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name once it returns.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status;
    std::string errors;
  };

  // Runs the program with `arguments` (shell words) and collects its stderr.
  Result run(const std::string& arguments) const {
    // The redirection empties this file at each run, so a test that runs the program several times
    // sees only the latest messages.
    const fs::path errors = dir_ / "stderr.txt";
    std::string command = quoted(DRIFNOX_MEDIA_EXE);
    command.append(" ").append(arguments).append(" 2>").append(quoted(errors));
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> text = readFile(errors);
    // std::system returns a wait status, not an exit code: exit code 2 has to be unpacked with
    // WEXITSTATUS. -1 stands for an end without an exit code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
  }

  fs::path dir_;
};

decode::RgbImage loadPicture(const fs::path& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  decode::RgbImage image;
  // ASSERT can't be used in a function that returns a value, so a failed decode is recorded and
  // the caller goes on with whatever image there is.
  EXPECT_TRUE(decode::decodeJpeg(bytes.data(), bytes.size(), image)) << path;
  return image;
}

// The spread of brightness along row `y`.
int rowRange(const decode::RgbImage& image, int y) {
  // Both start at the opposite extreme, so the first pixel sets them. Pixels (10,10,10) and
  // (20,25,15) add up to 30 and 60, a range of 30, which just passes expectDetailInEveryRow; a row
  // of one colour gives 0.
  int low = 255 * 3, high = 0;
  for (int x = 0; x < image.width; ++x) {
    const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
    low = std::min(low, p[0] + p[1] + p[2]);
    high = std::max(high, p[0] + p[1] + p[2]);
  }
  return high - low;
}

// A failed ASSERT leaves only this helper: one message for each picture, and the test carries on.
void expectDetailInEveryRow(const decode::RgbImage& image, const char* name) {
  for (int y = 0; y < image.height; ++y) {
    ASSERT_GE(rowRange(image, y), 30) << name << " row " << y << " is nearly flat";
  }
}

TEST_F(DrifnoxMedia, WritesPicturesAndATuneOurDecodersLoad) {
  // Neither folder exists yet, so the program has to create both levels.
  const fs::path out = dir_ / "new" / "media";
  const Result result = run(quoted(out));
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");

  const decode::RgbImage ka = loadPicture(out / "ka.jp");
  const decode::RgbImage lo = loadPicture(out / "lo.jp");
  // Wrong sizes end the test here, because the difference below reads both pictures with the same
  // index.
  for (const decode::RgbImage* image : {&ka, &lo}) {
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 480);
  }
  expectDetailInEveryRow(ka, "ka.jp");
  expectDetailInEveryRow(lo, "lo.jp");
  double difference = 0;
  // The mean is taken over colour bytes, so it lies between 0 and 255.
  for (size_t i = 0; i < ka.rgb.size(); ++i) difference += std::abs(ka.rgb[i] - lo.rgb[i]);
  EXPECT_GT(difference / ka.rgb.size(), 40) << "the two pictures should look different";

  const std::vector<uint8_t> music = readFile(out / "music.ogg");
  decode::DecodedTune tune;
  ASSERT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
  EXPECT_EQ(tune.channels, 1);
  EXPECT_EQ(tune.rate, 22050);
  // At least thirty seconds of sound.
  EXPECT_GE(tune.samplesPerChannel, 30 * 22050);
  double energy = 0;
  for (size_t i = 0; i + 1 < tune.pcm.size(); i += 2) {
    // Samples are 16-bit with the low byte first: bytes 0x00, 0x40 make 0x4000, or 16384, which
    // becomes 0.5. The cast to int16_t restores the sign.
    const double v = static_cast<int16_t>(tune.pcm[i] | tune.pcm[i + 1] << 8) / 32768.0;
    energy += v * v;
  }
  // The root of the mean square, on a scale where full volume is 1. Dividing by samplesPerChannel
  // is right because the tune has one channel.
  EXPECT_GT(std::sqrt(energy / tune.samplesPerChannel), 0.05) << "the tune should be audible";
}

TEST_F(DrifnoxMedia, BadArgumentsGetTheUsage) {
  // The first entry passes no argument at all, while '' reaches the program as one empty argument.
  for (const char* arguments : {"", "a b", "-h", "''"}) {
    const Result result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.errors.find("usage"), std::string::npos) << arguments;
  }
}

TEST_F(DrifnoxMedia, UnwritableDirectoryIsReported) {
  // A plain file where a parent folder is needed makes creation fail for root too, which
  // permission bits would not.
  std::ofstream(dir_ / "file") << "in the way";
  const fs::path blocked = dir_ / "file" / "media";
  const Result result = run(quoted(blocked));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.errors.find(blocked.string()), std::string::npos) << result.errors;
  EXPECT_FALSE(fs::exists(blocked));
}

TEST(SampleTune, LoopsSeamlessly) {
  // If the loop is seamless, playing it twice sounds like a tune of twice as
  // many bars: the notes sounding over the end carry on over the start.
  const int rate = 8000;
  const std::vector<int16_t> once = media::composeTune(rate, 1, media::kTuneLoopBars);
  const std::vector<int16_t> twice = media::composeTune(rate, 1, 2 * media::kTuneLoopBars);
  ASSERT_EQ(once.size(), size_t(media::kTuneLoopBars) * media::kTuneSecondsPerBar * rate);
  ASSERT_EQ(twice.size(), 2 * once.size());
  for (size_t i = 0; i < twice.size(); ++i) {
    // Indices in the second pass wrap round to the same place in the single loop. A difference of
    // 1 is allowed for rounding.
    ASSERT_NEAR(twice[i], once[i % once.size()], 1) << "sample " << i;
  }
}

}  // namespace
