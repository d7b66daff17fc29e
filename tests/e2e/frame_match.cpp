// e2e-frame-match SHOT.png FRAMES_DIR FIRST LAST
//
// Finds which of the headless frames FRAMES_DIR/frame-NNNNNN.png, FIRST to
// LAST, a screenshot of the running intro shows: equal pixel for pixel
// everywhere but the caption's bounding box. Prints the frame number and
// exits 0, or exits 1 naming the closest frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/e2e/png_image.h"

namespace {

// The caption lies left of the pictures, which start at this column.
constexpr int kPictureColumn = 300;

struct Box {
  int left = 0;
  int top = 0;
  int right = -1;  // inclusive; right < left means empty
  int bottom = -1;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

bool samePixel(const uint8_t* a, const uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Everything left of the pictures that differs from the background is
// caption; a flash frame, white on white, has none.
Box captionBox(const RgbImage& frame) {
  Box box{frame.width, frame.height, -1, -1};
  const uint8_t* background = frame.at(0, 0);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < std::min(kPictureColumn, frame.width); ++x) {
      if (samePixel(frame.at(x, y), background)) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

// Pixels that differ outside the frame's caption box; -1 for another size.
int64_t differences(const RgbImage& shot, const RgbImage& frame) {
  if (shot.width != frame.width || shot.height != frame.height) return -1;
  const Box caption = captionBox(frame);
  int64_t count = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (!caption.contains(x, y) && !samePixel(shot.at(x, y), frame.at(x, y))) ++count;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: e2e-frame-match SHOT.png FRAMES_DIR FIRST LAST\n");
    return 2;
  }
  const auto shot = readPng(argv[1]);
  if (!shot) {
    std::fprintf(stderr, "can't read %s\n", argv[1]);
    return 2;
  }
  const int first = std::stoi(argv[3]);
  const int last = std::stoi(argv[4]);
  int closest = 0;
  int64_t fewest = -1;
  for (int number = first; number <= last; ++number) {
    const auto frame = readPng(frameFile(argv[2], number));
    if (!frame) {
      std::fprintf(stderr, "can't read %s\n", frameFile(argv[2], number).c_str());
      return 2;
    }
    const int64_t count = differences(*shot, *frame);
    if (count == 0) {
      std::printf("%d\n", number);
      return 0;
    }
    if (count > 0 && (fewest < 0 || count < fewest)) {
      fewest = count;
      closest = number;
    }
  }
  std::fprintf(stderr, "no frame from %d to %d matches; closest: frame %d, %lld pixels differ\n",
               first, last, closest, static_cast<long long>(fewest));
  return 1;
}
