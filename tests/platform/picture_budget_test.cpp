// One budget pays for all a picture costs: its sprite, the strips cut from
// it and the decoder's working memory. A file can't state its way past it,
// and a large photo still shows.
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

}  // namespace
