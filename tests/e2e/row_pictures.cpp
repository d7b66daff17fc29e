// e2e-row-pictures DIR
//
// Writes DIR/ka.jp and DIR/lo.jp: greyscale pictures whose every row is one
// of eight well-separated greys, never the grey of the row above. Each screen
// row of the show is then one grey across the pictures' columns, two screen
// rows are either the same grey or clearly apart, and a single column of a
// scaled screenshot tells which screen rows each output row shows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "samples/jpeg_encode.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 600;
constexpr int kLevels = 8;
constexpr int kDarkest = 16;
constexpr int kStep = 31;  // from one grey to the next

decode::RgbImage rowPicture(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, kLevels - 1);
  decode::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
  int previous = -1;
  for (int y = 0; y < kHeight; ++y) {
    int level = pick(random);
    while (level == previous) level = pick(random);
    previous = level;
    std::fill_n(&image.rgb[size_t(y) * kWidth * 3], kWidth * 3,
                static_cast<uint8_t>(kDarkest + kStep * level));
  }
  return image;
}

bool write(const std::filesystem::path& file, unsigned seed) {
  const auto bytes = media::encodeJpeg(rowPicture(seed), 100, true);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e-row-pictures DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  if (!write(dir / "ka.jp", 1) || !write(dir / "lo.jp", 2)) {
    std::fprintf(stderr, "e2e-row-pictures: can't write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
