// Sprites loaded from picture files: what a failed load leaves, and the
// reload after the surfaces were lost.
#include "platform/runtime_state.h"
#include "tests/platform/runtime_fixture.h"
#include "tests/support/pictures.h"

namespace {

constexpr int kSprite = 5;

class SpriteFiles : public RuntimeWithScreen {
 protected:
  // Each test starts with three files: a JPEG that decodes, one that can be read but not decoded,
  // and one with no bytes.
  void SetUp() override {
    RuntimeWithScreen::SetUp();
    picture = support::jpegOf(support::rowPicture(64, 32));
    dir.write("pic.jp", picture);
    // These eight bytes are the PNG signature and nothing more, so reading succeeds and decoding
    // is what fails.
    dir.write("other.jp", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a});
    dir.write("empty.jp", {});
  }
  // The encoded bytes are kept so that tests can decode them again for the expected pixels or
  // write them under other names.
  std::vector<uint8_t> picture;
};

TEST_F(SpriteFiles, ALoadedPictureHoldsItsDecodedPixelsInTheScreensFormat) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(GetSpriteWidth(kSprite), 64);
  BlitSprite(kSprite, 10, 20);
  // The expected pixels come from decoding the same JPEG bytes, not from rowPicture, because JPEG
  // is lossy and may change the source colours.
  const decode::RgbImage expected = support::decoded(picture);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(back(10 + x, 20 + y), support::rgbAt(expected, x, y));
  }
}

TEST_F(SpriteFiles, AnUnreadableFileLeavesTheSpriteButAnUndecodableOneEmptiesIt) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(LoadSpriteFile(kSprite, "missing.jp", 0), 0);
  // The file could not be read, so the earlier picture and its width of 64 stay.
  EXPECT_EQ(GetSpriteWidth(kSprite), 64);
  EXPECT_EQ(LoadSpriteFile(kSprite, "other.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
  // The failure above emptied the sprite, so it is filled again; otherwise a width of 0 after
  // empty.jp would prove nothing.
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  EXPECT_EQ(LoadSpriteFile(kSprite, "empty.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
}

TEST_F(SpriteFiles, APictureWhoseSurfaceWasLostIsReloadedFromItsFile) {
  ASSERT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  device->loseAllSurfaces();
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 0) << "nothing is drawn on the lost surface";
  // The reads are counted before FlipBuffers runs, so the second one cannot come from the flip.
  const auto reads = support::callsStartingWith(*device, {"readFile pic.jp"});
  EXPECT_EQ(reads.size(), 2u) << "loaded once, then reloaded";
  FlipBuffers();
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 1);
}

TEST_F(SpriteFiles, PicturesUnderAnyNumberAreReloadedInNumberOrder) {
  dir.write("a.jp", picture);
  dir.write("b.jp", picture);
  dir.write("c.jp", picture);
  dir.write("d.jp", picture);
  // The load order d, c, a, b differs from the number order, so a reload that merely repeated the
  // loads would show.
  ASSERT_EQ(LoadSpriteFile(2147483647, "d.jp", 0), 1);
  ASSERT_EQ(LoadSpriteFile(1000, "c.jp", 0), 1);
  // Written as a subtraction because 2147483648 does not fit in an int, so the lowest value cannot
  // be a plain int literal.
  ASSERT_EQ(LoadSpriteFile(-2147483647 - 1, "a.jp", 0), 1);
  ASSERT_EQ(LoadSpriteFile(-1, "b.jp", 0), 1);
  ASSERT_EQ(GrabScreenArea(5000, 0, 0, 8, 1, 0), 1);  // grabbed: not reloaded
  device->loseAllSurfaces();
  FlipBuffers();  // finds the surfaces lost and reloads every picture
  const auto reads = support::callsStartingWith(
      *device, {"readFile a.jp", "readFile b.jp", "readFile c.jp", "readFile d.jp"});
  // The first four reads are the loads; the last four are the reload, in signed order: the lowest
  // int, -1, 1000, 2147483647.
  const std::vector<std::string> expected = {"readFile d.jp", "readFile c.jp", "readFile a.jp",
                                             "readFile b.jp", "readFile a.jp", "readFile b.jp",
                                             "readFile c.jp", "readFile d.jp"};
  EXPECT_EQ(reads, expected);
  for (const int number : {-2147483647 - 1, -1, 1000, 2147483647}) {
    EXPECT_EQ(GetSpriteWidth(number), 64) << number;
  }
  // The grabbed sprite has no file to read again, yet it keeps its width through the loss.
  EXPECT_EQ(GetSpriteWidth(5000), 8);
}

// The runtime's own set-up registers both decoders; registering them again
// adds nothing, and pictures and tunes load as before.
TEST_F(SpriteFiles, ASecondRegistrationOfTheDecodersDoesNothing) {
  RegisterOggDecoder();
  EXPECT_EQ(RegisterJpegDecoder(), 1);
  RegisterOggDecoder();
  EXPECT_EQ(RegisterJpegDecoder(), 1);
  EXPECT_EQ(runtime::state().soundDecoders.size(), 1u);
  EXPECT_EQ(runtime::state().pictureDecoders.size(), 1u);
  EXPECT_EQ(LoadSpriteFile(kSprite, "pic.jp", 0), 1);
  // The PNG signature is still refused, so registering twice does not change how failures end
  // either.
  EXPECT_EQ(LoadSpriteFile(kSprite, "other.jp", 0), 0);
}

}  // namespace
