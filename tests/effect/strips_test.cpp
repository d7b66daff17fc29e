// Cutting the pictures into strips at start-up: what each strip holds for
// pictures of many shapes, and what missing or foreign files leave.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "effect/strips.h"
#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "tests/platform/runtime_fixture.h"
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

// Every strip as the runtime's own operations read it back: its width, and
// row 0 of the back buffer after drawing it alone at (0, 0). Leaves the back
// buffer black.
StripsSeen readStrips(const soft::SoftSurface& back) {
  StripsSeen seen;
  for (int n = 0; n < 1200; ++n) {
    seen.widths[n] = GetSpriteWidth(n);
    FillScreen(0, 0, 0);
    if (BlitSprite(n, 0, 0)) {
      const int shown = std::min(seen.widths[n], 800);
      seen.rows[n].resize(shown);
      for (int x = 0; x < shown; ++x) seen.rows[n][x] = back.pixels[x] & 0xffffff;
    }
  }
  seen.sprite1000Width = GetSpriteWidth(1000);
  FillScreen(0, 0, 0);
  return seen;
}

// Runs the intro for one iteration and reads every strip back before the
// first flip. `prepare` sets the device up first.
StripsSeen cutAndRead(const std::optional<std::vector<uint8_t>>& ka,
                      const std::optional<std::vector<uint8_t>>& lo,
                      const std::function<void(headless::HeadlessDevice&)>& prepare = {}) {
  support::ScratchDir dir;
  if (ka) dir.write("ka.jp", *ka);
  if (lo) dir.write("lo.jp", *lo);
  headless::HeadlessDevice device;
  if (prepare) prepare(device);
  StripsSeen seen;
  bool firstShownBlack = false;
  device.onImage = [&firstShownBlack](const headless::Image& image, int flip, bool) {
    if (flip == 1) firstShownBlack = support::Frame::of(image).allOf(0);
  };
  device.onPump = [&seen](headless::HeadlessDevice& d, int pump) {
    if (pump != 1) return;
    seen = readStrips(*d.back());
    d.setKey(KeyEscape, true);
  };
  runIntro(device);
  seen.firstShownBlack = firstShownBlack;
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

// A grab whose sprite can't be made leaves that strip missing and the rest as
// they are. Picture B's grab for row 400 is the one exception the cut's own
// rule makes: it frees sprite 1000 first, so the later grabs ask a width of
// 0 and rows 400 to 599 of picture B have no strips.
TEST(Strips, AGrabThatCannotHaveItsSpriteLeavesThatStripMissing) {
  const auto ka = jpegOf(rowPicture(640, 480, 4));
  const auto lo = jpegOf(rowPicture(320, 600, 8));
  // Surface 1 is picture A, 2 to 601 its strips; 602 is picture B, 603 on
  // its strips.
  struct Case {
    int64_t refused;
    int firstMissing, lastMissing;
  };
  for (const Case c : {Case{2 + 123, 123, 123}, Case{603 + 400, 1000, 1199}}) {
    SCOPED_TRACE("surface " + std::to_string(c.refused));
    const StripsSeen seen =
        cutAndRead(ka, lo, [&c](headless::HeadlessDevice& d) { d.refuseSurface(c.refused); });
    for (int n = 0; n < 1200; ++n) {
      const bool missing = n >= c.firstMissing && n <= c.lastMissing;
      ASSERT_EQ(seen.widths[n], missing ? 0 : n < 600 ? 640 : 320) << "strip " << n;
    }
    // The other strips hold their rows.
    ASSERT_EQ(seen.rows[124][5], support::rgbAt(decoded(ka), 5, 124));
    ASSERT_EQ(seen.rows[600 + 399][5], support::rgbAt(decoded(lo), 5, 399));
  }
}

// While the screen window is inactive the picture is not drawn, so its strips
// are grabbed from the black back buffer: black, at the picture's width.
class InactiveCut : public RuntimeWithScreen {};

TEST_F(InactiveCut, GivesBlackStripsAsWideAsThePicture) {
  dir.write("ka.jp", jpegOf(rowPicture(640, 480, 6)));
  screenActive = 0;
  cutPicture("ka.jp", 0);
  screenActive = 1;
  ReleaseSprite(1000);
  const StripsSeen seen = readStrips(*device->back());
  for (int k = 0; k < 600; ++k) {
    ASSERT_EQ(seen.widths[k], 640) << "strip " << k;
    ASSERT_EQ(seen.rows[k], std::vector<uint32_t>(640, 0)) << "strip " << k;
  }
}

}  // namespace
