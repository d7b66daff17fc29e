// Sprites loaded from picture files: what a failed load leaves, and the
// reload after the surfaces were lost.
#include "tests/platform/runtime_fixture.h"
#include "tests/support/pictures.h"

namespace {

constexpr int kSprite = 5;

class SpriteFiles : public RuntimeWithScreen {
 protected:
  void SetUp() override {
    RuntimeWithScreen::SetUp();
    picture = support::jpegOf(support::rowPicture(64, 32));
    dir.write("pic.jp", picture);
    dir.write("other.jp", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a});
    dir.write("empty.jp", {});
  }
  std::vector<uint8_t> picture;
};

TEST_F(SpriteFiles, ALoadedPictureHoldsItsDecodedPixelsInTheScreensFormat) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(GetSpriteWidth(kSprite), 64);
  BlitSprite(kSprite, 10, 20);
  const decode::RgbImage expected = support::decoded(picture);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(back(10 + x, 20 + y), support::rgbAt(expected, x, y));
  }
}

TEST_F(SpriteFiles, AnUnreadableFileLeavesTheSpriteButAnUndecodableOneEmptiesIt) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(LoadSpriteFile(kSprite, "missing.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 64);
  EXPECT_EQ(LoadSpriteFile(kSprite, "other.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(LoadSpriteFile(kSprite, "empty.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
}

TEST_F(SpriteFiles, APictureWhoseSurfaceWasLostIsReloadedFromItsFile) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  device->loseAllSurfaces();
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 0) << "nothing is drawn on the lost surface";
  const auto reads = support::callsStartingWith(*device, {"readFile pic.jp"});
  EXPECT_EQ(reads.size(), 2u) << "loaded once, then reloaded";
  FlipBuffers();
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 1);
}

}  // namespace
