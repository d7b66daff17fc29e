// One budget pays for all the pictures cost: each one's sprite, the strips
// cut from it and the decoder's working memory, with the strips of a picture
// cut before. A file can't state its way past it, and large photos still
// show.
#include "tests/platform/runtime_fixture.h"
#include "tests/support/jpeg_forge.h"
#include "tests/support/pictures.h"

namespace {

class PictureBudget : public RuntimeWithScreen {};

TEST_F(PictureBudget, LargePicturesShowWhileFilesStatingMoreAreRefused) {
  const decode::RgbImage small = support::rowPicture(64, 48);
  const std::vector<uint8_t> baseline = support::jpegOf(small);
  const std::vector<uint8_t> progressive = support::progressiveJpegOf(small, 90);
  const struct {
    const char* name;
    std::vector<uint8_t> jpeg;
    bool loads;
  } cases[] = {
      // A 48-megapixel phone photo: 186 MiB of sprite, 18.5 MiB of strips.
      {"baseline 8064 x 6048", support::withJpegSize(baseline, 8064, 6048), true},
      {"baseline 10000 x 6400: the sprite alone passes the budget",
       support::withJpegSize(baseline, 10000, 6400), false},
      {"baseline 65500 x 800: with 600 strips 65500 wide",
       support::withJpegSize(baseline, 65500, 800), false},
      {"progressive 4000 x 3000", support::withJpegSize(progressive, 4000, 3000), true},
      // Its coefficients (146 MB) and its sprite (195 MB) together.
      {"progressive 8064 x 6048", support::withJpegSize(progressive, 8064, 6048), false},
  };
  for (const auto& c : cases) {
    dir.write("pic.jp", c.jpeg);
    EXPECT_EQ(LoadSpriteFile(1, "pic.jp", 0), c.loads ? 1 : 0) << c.name;
    EXPECT_EQ(GetSpriteWidth(1) != 0, c.loads) << c.name;
    ReleaseSprite(1);
  }
}

// The show's cut of two pictures: the first is loaded, its 600 strips are
// grabbed at its width and it is released; then the second is loaded.
TEST_F(PictureBudget, TheSecondPictureGetsWhatTheFirstOnesStripsLeave) {
  const std::vector<uint8_t> baseline = support::jpegOf(support::rowPicture(64, 48));
  const struct {
    const char* name;
    int width, height;
    bool secondLoads;
  } cases[] = {
      // Each picture's own cost fits, 18.5 MiB of strips and 186 MiB of sprite.
      {"two 8064 x 6048 photos", 8064, 6048, true},
      // 150 MiB of strips each: the second's would pass the budget.
      {"two 65500 x 1", 65500, 1, false},
      {"two 65500 x 359", 65500, 359, false},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> jpeg = support::withJpegSize(baseline, c.width, c.height);
    dir.write("ka.jp", jpeg);
    dir.write("lo.jp", jpeg);
    ASSERT_EQ(LoadSpriteFile(1000, "ka.jp", 0), 1) << c.name;
    for (int k = 0; k < 600; ++k) ASSERT_EQ(GrabScreenArea(k, 0, k, c.width, 1, 0), 1) << c.name;
    ReleaseSprite(1000);
    EXPECT_EQ(LoadSpriteFile(1000, "lo.jp", 0), c.secondLoads ? 1 : 0) << c.name;
    for (int number = 0; number <= 1000; ++number) ReleaseSprite(number);
  }
}

}  // namespace
