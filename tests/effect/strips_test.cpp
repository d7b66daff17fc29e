// Cutting the pictures into strips at start-up: what each strip holds for
// pictures of many shapes, and what missing or foreign files leave.
#include <gtest/gtest.h>

#include <optional>

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"

namespace {

using support::decoded;
using support::jpegOf;
using support::rowPicture;

struct StripsSeen {
  std::vector<int> widths = std::vector<int>(1200, 0);
  // Row 0 of the back buffer after drawing each strip alone at (0, 0).
  std::vector<std::vector<uint32_t>> rows = std::vector<std::vector<uint32_t>>(1200);
  int sprite1000Width = 0;
  bool firstShownBlack = false;
};

// Runs the intro for one iteration and reads every strip back through the
// runtime's own operations before the first flip.
StripsSeen cutAndRead(const std::optional<std::vector<uint8_t>>& ka,
                      const std::optional<std::vector<uint8_t>>& lo) {
  support::ScratchDir dir;
  if (ka) dir.write("ka.jp", *ka);
  if (lo) dir.write("lo.jp", *lo);
  headless::HeadlessDevice device;
  StripsSeen seen;
  device.onImage = [&seen](const headless::Image& image, int flip, bool) {
    if (flip == 1) seen.firstShownBlack = support::Frame::of(image).allOf(0);
  };
  device.onPump = [&seen](headless::HeadlessDevice& d, int pump) {
    if (pump != 1) return;
    for (int n = 0; n < 1200; ++n) {
      seen.widths[n] = GetSpriteWidth(n);
      FillScreen(0, 0, 0);
      if (BlitSprite(n, 0, 0)) {
        const int shown = std::min(seen.widths[n], 800);
        seen.rows[n].resize(shown);
        for (int x = 0; x < shown; ++x) {
          const uint32_t p = d.back()->pixels[x] & 0xffffff;
          seen.rows[n][x] = p;
        }
      }
    }
    seen.sprite1000Width = GetSpriteWidth(1000);
    FillScreen(0, 0, 0);
    d.setKey(KeyEscape, true);
  };
  runIntro(device);
  return seen;
}

// Strip k of a picture holds picture row k, or black below the picture.
void expectStripsOf(const StripsSeen& seen, int firstStrip, const decode::RgbImage& picture) {
  for (int k = 0; k < 600; ++k) {
    const int n = firstStrip + k;
    ASSERT_EQ(seen.widths[n], picture.width) << "strip " << n;
    const auto& row = seen.rows[n];
    ASSERT_EQ(row.size(), size_t(std::min(picture.width, 800))) << "strip " << n;
    for (int x = 0; x < int(row.size()); ++x) {
      const uint32_t expected = k < picture.height ? support::rgbAt(picture, x, k) : 0;
      ASSERT_EQ(row[x], expected) << "strip " << n << " column " << x;
    }
  }
}

void expectNoStrips(const StripsSeen& seen, int firstStrip) {
  for (int n = firstStrip; n < firstStrip + 600; ++n) {
    ASSERT_EQ(seen.widths[n], 0) << "strip " << n;
  }
}

TEST(Strips, PicturesSmallerNarrowerAndTallerThanTheScreen) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{640, 480}, Case{300, 600}, Case{200, 1000}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto ka = jpegOf(rowPicture(c.width, c.height, 1));
    const auto lo = jpegOf(rowPicture(c.width, c.height, 77));
    const StripsSeen seen = cutAndRead(ka, lo);
    expectStripsOf(seen, 0, decoded(ka));
    expectStripsOf(seen, 600, decoded(lo));
    // Sprite 1000 ends up as picture B's strip for row 400.
    EXPECT_EQ(seen.sprite1000Width, c.width);
    EXPECT_TRUE(seen.firstShownBlack) << "the cut must never be shown";
  }
}

TEST(Strips, AGreyscalePictureGivesGreyStrips) {
  const auto ka = jpegOf(rowPicture(320, 240, 5), /*grey=*/true);
  const StripsSeen seen = cutAndRead(ka, std::nullopt);
  expectStripsOf(seen, 0, decoded(ka));
  for (int k = 0; k < 240; ++k) {
    for (uint32_t p : seen.rows[k]) {
      ASSERT_TRUE((p >> 16) == (p & 0xff) && ((p >> 8) & 0xff) == (p & 0xff)) << k;
    }
  }
}

TEST(Strips, MissingOrForeignFilesLeaveThatPictureWithoutStrips) {
  const auto picture = jpegOf(rowPicture(640, 480, 9));
  // The start of a PNG file: recognised by content, it is no JPEG.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13};
  {
    SCOPED_TRACE("second picture missing");
    const StripsSeen seen = cutAndRead(picture, std::nullopt);
    expectStripsOf(seen, 0, decoded(picture));
    expectNoStrips(seen, 600);
    EXPECT_EQ(seen.sprite1000Width, 0);
  }
  {
    SCOPED_TRACE("first picture missing");
    const StripsSeen seen = cutAndRead(std::nullopt, picture);
    expectNoStrips(seen, 0);
    expectStripsOf(seen, 600, decoded(picture));
  }
  {
    SCOPED_TRACE("both missing");
    const StripsSeen seen = cutAndRead(std::nullopt, std::nullopt);
    expectNoStrips(seen, 0);
    expectNoStrips(seen, 600);
  }
  {
    SCOPED_TRACE("a PNG named like a JPEG, and a truncated JPEG header");
    const std::vector<uint8_t> truncated(picture.begin(), picture.begin() + 20);
    const StripsSeen seen = cutAndRead(png, truncated);
    expectNoStrips(seen, 0);
    expectNoStrips(seen, 600);
  }
}

}  // namespace
