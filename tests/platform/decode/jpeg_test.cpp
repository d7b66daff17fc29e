#include "platform/decode/jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "samples/jpeg_encode.h"
#include "tests/platform/decode/guarded_bytes.h"
#include "tests/support/jpeg_forge.h"

namespace {

using decode::RgbImage;

// A smooth picture (lossy coding keeps it close) that still tells rows,
// columns and channels apart: red grows to the right, green downwards, blue
// along the other diagonal.
RgbImage gradient(int width, int height) {
  RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(20 + 215 * x / (width - 1));
      p[1] = static_cast<uint8_t>(20 + 215 * y / (height - 1));
      p[2] = static_cast<uint8_t>(235 - 215 * (x + y) / (width + height - 2));
    }
  }
  return image;
}

bool decodeGuarded(const std::vector<uint8_t>& bytes, RgbImage& image) {
  GuardedBytes guarded(bytes);
  return decode::decodeJpeg(guarded.data(), guarded.size(), image);
}

// The largest channel difference over rows [firstRow, lastRow).
int maxDifference(const RgbImage& a, const RgbImage& b, int firstRow, int lastRow) {
  int worst = 0;
  for (size_t i = size_t(firstRow) * a.width * 3; i < size_t(lastRow) * a.width * 3; ++i) {
    worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
  }
  return worst;
}

// Offset of the first marker `code` (FF code) in the segment list, or npos.
size_t findMarker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    if (jpeg[pos + 1] == code) return pos;
    pos += 2 + (size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
  }
  return std::string::npos;
}

TEST(DecodeJpeg, ColourPictureMatchesWhatWasEncoded) {
  // Odd sizes exercise the partial blocks at the right and bottom edges.
  const RgbImage source = gradient(61, 37);
  RgbImage image;
  ASSERT_TRUE(decodeGuarded(media::encodeJpeg(source, 95), image));
  ASSERT_EQ(image.width, 61);
  ASSERT_EQ(image.height, 37);
  ASSERT_EQ(image.rgb.size(), source.rgb.size());
  EXPECT_LE(maxDifference(image, source, 0, source.height), 12);
}

TEST(DecodeJpeg, GreyscaleComesOutAsEqualRgbLevels) {
  const RgbImage source = gradient(40, 24);
  RgbImage image;
  ASSERT_TRUE(decodeGuarded(media::encodeJpeg(source, 95, true), image));
  ASSERT_EQ(image.rgb.size(), source.rgb.size());
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    ASSERT_EQ(image.rgb[i], image.rgb[i + 1]) << "pixel " << i / 3;
    ASSERT_EQ(image.rgb[i], image.rgb[i + 2]) << "pixel " << i / 3;
    const double luma =
        0.299 * source.rgb[i] + 0.587 * source.rgb[i + 1] + 0.114 * source.rgb[i + 2];
    ASSERT_NEAR(image.rgb[i], luma, 6) << "pixel " << i / 3;
  }
}

TEST(DecodeJpeg, CmykCannotBeDeliveredAsRgb) {
  RgbImage image;
  EXPECT_FALSE(decodeGuarded(media::encodeCmykJpeg(gradient(16, 16), 90), image));
  EXPECT_EQ(image.width, 0);
  EXPECT_TRUE(image.rgb.empty());
}

std::vector<uint8_t> withSize(std::vector<uint8_t> jpeg, int width, int height) {
  const size_t sof = findMarker(jpeg, 0xC0);
  jpeg.at(sof + 5) = static_cast<uint8_t>(height >> 8);
  jpeg.at(sof + 6) = static_cast<uint8_t>(height);
  jpeg.at(sof + 7) = static_cast<uint8_t>(width >> 8);
  jpeg.at(sof + 8) = static_cast<uint8_t>(width);
  return jpeg;
}

TEST(DecodeJpeg, UnreadableHeadersFailAndLeaveTheImageEmpty) {
  const std::vector<uint8_t> good = media::encodeJpeg(gradient(32, 32), 90);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"start marker only", {0xFF, 0xD8}},
      {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D}},
      {"cut inside the tables", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      // The decoder skips comments; this one claims 16 KB more than there is.
      {"comment longer than the data", {0xFF, 0xD8, 0xFF, 0xFE, 0x40, 0x00, 'h', 'i'}},
      {"cut before the scan",
       std::vector<uint8_t>(good.begin(), good.begin() + findMarker(good, 0xDA))},
      {"zero height", withSize(good, 32, 0)},
      // 12.8 GB of pixels: refused before anything is allocated.
      {"absurd size", withSize(good, 65500, 65500)},
  };
  for (const auto& c : cases) {
    RgbImage image{1, 1, {1, 2, 3}};
    EXPECT_FALSE(decodeGuarded(c.bytes, image)) << c.name;
    EXPECT_EQ(image.width, 0) << c.name;
    EXPECT_EQ(image.height, 0) << c.name;
    EXPECT_TRUE(image.rgb.empty()) << c.name;
  }
}

TEST(DecodeJpeg, TruncatedScanStillGivesTheFullPictureSilently) {
  const RgbImage source = gradient(64, 256);
  const std::vector<uint8_t> jpeg = media::encodeJpeg(source, 90);
  const size_t scan = findMarker(jpeg, 0xDA);
  const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + scan + (jpeg.size() - scan) / 2);
  RgbImage image;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const bool decoded = decodeGuarded(cut, image);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(decoded);
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 256);
  // The first half of the data holds at least the top quarter of the rows.
  EXPECT_LE(maxDifference(image, source, 0, 64), 12);
}

TEST(DecodeJpeg, FatalErrorAfterTheRowsKeepsThePicture) {
  // A second scan header after a single-scan picture is a fatal error, met
  // only once every row has been decoded.
  const RgbImage source = gradient(48, 40);
  std::vector<uint8_t> jpeg = media::encodeJpeg(source, 95);
  const size_t sos = findMarker(jpeg, 0xDA);
  const size_t sosLength = 2 + (size_t(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
  const std::vector<uint8_t> header(jpeg.begin() + sos, jpeg.begin() + sos + sosLength);
  jpeg.insert(jpeg.end() - 2, header.begin(), header.end());
  RgbImage image;
  testing::internal::CaptureStderr();
  const bool decoded = decodeGuarded(jpeg, image);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(decoded);
  ASSERT_EQ(image.rgb.size(), source.rgb.size());
  EXPECT_LE(maxDifference(image, source, 0, source.height), 12);
}

TEST(DecodeJpeg, ProgressiveFileGivesItsPicture) {
  const RgbImage source = gradient(61, 37);
  RgbImage image;
  ASSERT_TRUE(decodeGuarded(support::progressiveJpegOf(source, 95), image));
  ASSERT_EQ(image.rgb.size(), source.rgb.size());
  EXPECT_LE(maxDifference(image, source, 0, source.height), 12);
}

TEST(DecodeJpeg, FileWithTooManyScansIsRefused) {
  // The standard progressive script writes ten scans.
  const std::vector<uint8_t> progressive = support::progressiveJpegOf(gradient(64, 48), 90);
  const struct {
    int emptyScans;
    bool decodes;
  } cases[] = {{0, true}, {90, true}, {91, false}, {2000, false}};
  for (const auto& c : cases) {
    RgbImage image;
    EXPECT_EQ(decodeGuarded(support::withEmptyScans(progressive, c.emptyScans), image), c.decodes)
        << c.emptyScans << " empty scans";
    EXPECT_EQ(image.rgb.empty(), !c.decodes) << c.emptyScans << " empty scans";
  }
}

TEST(DecodeJpeg, ALargePictureMayHaveFewerScansThanASmallOne) {
  // Arithmetic-coded refinement scans, each of one coefficient's next bit:
  // 100 scans of 3000 x 3000 cover 14 million blocks, of 6000 x 6000 56
  // million.
  const RgbImage flat{16, 16, std::vector<uint8_t>(16 * 16 * 3, 90)};
  const std::vector<uint8_t> hundredScans = media::encodeArithmeticScansJpeg(flat, 90, 100);
  const struct {
    int side;
    bool decodes;
  } cases[] = {{16, true}, {3000, true}, {6000, false}};
  for (const auto& c : cases) {
    RgbImage image;
    EXPECT_EQ(decodeGuarded(support::withJpegSize(hundredScans, c.side, c.side), image), c.decodes)
        << c.side << " x " << c.side;
  }
}

// Takes rows as they come, within a budget for the decoder's own memory.
class CountingSink final : public decode::PictureSink {
 public:
  explicit CountingSink(uint64_t budget) : budget_(budget) {}
  uint64_t libraryBudget(int, int) override { return budget_; }
  bool begin() override {
    begun = true;
    return true;
  }
  // A row out of order spoils the count for good.
  void putRow(int y, const uint8_t*) override { rows = y == rows ? rows + 1 : -1000000; }
  bool begun = false;
  int rows = 0;

 private:
  uint64_t budget_;
};

TEST(DecodeJpegRows, TheDecodersMemoryStaysWithinTheSinksBudget) {
  // A progressive picture keeps all its coefficients (2 bytes each, 1.5 a
  // pixel at 2 x 2 chroma: 3 MB here); a baseline one a few rows.
  const RgbImage source = gradient(1000, 1000);
  const struct {
    const char* name;
    std::vector<uint8_t> jpeg;
    uint64_t budget;
    bool decodes;
  } cases[] = {
      {"baseline, 1 MB", media::encodeJpeg(source, 80), 1 << 20, true},
      {"progressive, 1 MB", support::progressiveJpegOf(source, 80), 1 << 20, false},
      {"progressive, 8 MB", support::progressiveJpegOf(source, 80), 8 << 20, true},
      {"refused by the sink", media::encodeJpeg(source, 80), 0, false},
  };
  for (const auto& c : cases) {
    GuardedBytes guarded(c.jpeg);
    CountingSink sink(c.budget);
    EXPECT_EQ(decode::decodeJpegRows(guarded.data(), guarded.size(), sink), c.decodes) << c.name;
    EXPECT_EQ(sink.begun, c.decodes) << c.name;
    EXPECT_EQ(sink.rows, c.decodes ? 1000 : 0) << c.name << ": every row once, in order";
  }
}

TEST(LooksLikeJpeg, ChecksTheStartOfImageMarker) {
  const struct {
    std::vector<uint8_t> bytes;
    bool expected;
  } cases[] = {
      {{}, false},
      {{0xFF}, false},
      {{0xFF, 0xD8}, true},
      {{0xFF, 0xD8, 0xFF, 0xE0}, true},
      {{0xD8, 0xFF}, false},
      {{0xFF, 0xD9}, false},
      {{0x89, 'P', 'N', 'G'}, false},
  };
  for (const auto& c : cases) {
    GuardedBytes guarded(c.bytes);
    EXPECT_EQ(decode::looksLikeJpeg(guarded.data(), guarded.size()), c.expected)
        << testing::PrintToString(c.bytes);
  }
}

}  // namespace
