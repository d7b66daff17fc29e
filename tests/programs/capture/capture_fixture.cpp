/*
 * Makes the tests' pictures and tune in memory and writes them as files into each test's scratch
 * folder. The encoding is done once per process, on first use, and every SetUp writes the same
 * bytes again. The expected pictures are decoded from those bytes too, so they already hold the
 * JPEG loss.
 */
#include "tests/programs/capture/capture_fixture.h"

#include "samples/jpeg_encode.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"

namespace capture_test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTuneRate = 22050;

// Red (A) or blue (B) climbs three steps a row and the other of the two
// tells the upper rows from the lower, so no two rows are alike; green
// follows the column.
decode::RgbImage rowPicture(bool redRows) {
  decode::RgbImage image{kWidth, kHeight, {}};
  image.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  uint8_t* p = image.rgb.data();
  // The climbing channel wraps at 256: rows 10 and 266 both get 30. Rows that share a value are
  // 256 apart, more than half the height, so the other channel tells them apart with 40 and 200.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto rows = static_cast<uint8_t>(3 * y);
      const uint8_t half = y < kHeight / 2 ? 40 : 200;
      *p++ = redRows ? rows : half;
      *p++ = static_cast<uint8_t>(x);
      *p++ = redRows ? half : rows;
    }
  }
  return image;
}

struct Media {
  std::vector<uint8_t> ka = media::encodeJpeg(rowPicture(true), 95);
  std::vector<uint8_t> lo = media::encodeJpeg(rowPicture(false), 95);
  std::vector<uint8_t> music = media::encodeVorbis(
      media::sineTones({440, 660}, 0.5, kTuneRate, kTuneRate), 2, kTuneRate, 0.4f);
};

const Media& testMedia() {
  static const Media media;
  return media;
}

decode::RgbImage decoded(const std::vector<uint8_t>& jpeg) {
  decode::RgbImage image;
  decode::decodeJpeg(jpeg.data(), jpeg.size(), image);
  return image;
}

}  // namespace

const decode::RgbImage& decodedPictureA() {
  static const decode::RgbImage image = decoded(testMedia().ka);
  return image;
}

const decode::RgbImage& decodedPictureB() {
  static const decode::RgbImage image = decoded(testMedia().lo);
  return image;
}

void CaptureTest::SetUp() {
  scratch_.write("ka.jp", testMedia().ka);
  scratch_.write("lo.jp", testMedia().lo);
  scratch_.write("music.ogg", testMedia().music);
}

// Makes the folder but not the file, and may be called again for the same name.
std::filesystem::path CaptureTest::output(const std::string& name) const {
  const auto dir = scratch_.path() / "out";
  std::filesystem::create_directories(dir);
  return dir / name;
}

}  // namespace capture_test
