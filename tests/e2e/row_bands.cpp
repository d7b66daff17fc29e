// e2e-row-bands SHOT.png FRAMES_DIR FIRST LAST X Y WIDTH HEIGHT
//
// How high each screen row of the show stands in a scaled screenshot. The
// show must run on e2e-row-pictures media, so that every screen row is one
// grey across the pictures' columns. The screenshot's picture lies at X, Y,
// WIDTH x HEIGHT; the headless frame it shows is found among FIRST to LAST
// (FRAMES_DIR/frame-NNNNNN.png). Down one column, each output row is one
// screen row's grey or a blend of two neighbouring ones; the weights add up
// to each screen row's height on screen (runs of rows of one grey counted as
// one band). Prints
//   frame F bands N measured M height-error MIN MAX thinnest T pure P
// where the errors are measured heights less HEIGHT / 600 times the band's
// rows (at best 0), T the smallest height measured, in output rows, and P
// the share of output rows that show one band alone (crisp, not blended).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/png_image.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kColumn = 550;    // inside the pictures, right of the caption
constexpr int kSameGrey = 8;    // JPEG and rounding leave less; the greys are 31 apart
constexpr int kBlendable = 24;  // neighbours this far apart give a readable blend
// How far, on average, an output row may be from its nearest-neighbour screen
// row in the frame shown: blended rows lie between two greys.
constexpr double kMatchingDistance = 24;

struct Band {
  int first = 0;  // screen rows first to last
  int last = 0;
  int grey = 0;
  double height = 0;  // measured, in output rows
  bool measured = true;
};

std::vector<int> screenColumn(const RgbImage& frame) {
  std::vector<int> greys(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) greys[y] = frame.at(kColumn, y)[1];
  return greys;
}

struct Picture {
  int x, y, width, height;
  int outputColumn() const { return x + (2 * kColumn + 1) * width / (2 * kScreenWidth); }
  // The screen row output row `row` shows by nearest neighbour.
  int screenRowOf(int row) const { return (2 * row + 1) * kScreenHeight / (2 * height); }
  // The screen row just above output row `row`'s centre.
  int screenRowAbove(int row) const {
    const int twice = (2 * row + 1) * kScreenHeight - height;  // 2 * height * (centre - 1/2)
    return std::clamp(twice / (2 * height), 0, kScreenHeight - 1);
  }
};

std::vector<int> shotColumn(const RgbImage& shot, const Picture& picture) {
  std::vector<int> greys(picture.height);
  for (int y = 0; y < picture.height; ++y) {
    greys[y] = shot.at(picture.outputColumn(), picture.y + y)[1];
  }
  return greys;
}

// How far the shot is from the frame scaled by nearest neighbour.
long distance(const std::vector<int>& shot, const std::vector<int>& frame, const Picture& picture) {
  long sum = 0;
  for (int y = 0; y < picture.height; ++y) sum += std::abs(shot[y] - frame[picture.screenRowOf(y)]);
  return sum;
}

std::vector<Band> bandsOf(const std::vector<int>& greys, std::vector<int>& bandOfRow) {
  std::vector<Band> bands;
  bandOfRow.assign(greys.size(), 0);
  for (int row = 0; row < static_cast<int>(greys.size()); ++row) {
    if (bands.empty() || std::abs(greys[row] - bands.back().grey) > kSameGrey) {
      bands.push_back({row, row, greys[row]});
    }
    bands.back().last = row;
    bandOfRow[row] = static_cast<int>(bands.size()) - 1;
  }
  return bands;
}

// Gives an output row's grey to the bands it shows. Any scaler draws output
// row y from the screen rows either side of its centre, (y + 1/2) * 600 /
// HEIGHT: the one above alone, the one below alone, or a blend of the two.
// Rows that can't be read mark their bands.
// Returns whether the row shows one band alone.
bool assign(int grey, int above, int below, const std::vector<int>& bandOfRow,
            std::vector<Band>& bands) {
  Band& first = bands[bandOfRow[above]];
  Band& second = bands[bandOfRow[below]];
  if (std::abs(grey - first.grey) <= kSameGrey) {
    first.height += 1;
    return true;
  }
  if (std::abs(grey - second.grey) <= kSameGrey) {
    second.height += 1;
    return true;
  }
  if (&first != &second && std::abs(second.grey - first.grey) >= kBlendable) {
    const double share = static_cast<double>(grey - first.grey) / (second.grey - first.grey);
    if (share > 0 && share < 1) {
      first.height += 1 - share;
      second.height += share;
      return false;
    }
  }
  first.measured = second.measured = false;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: e2e-row-bands SHOT.png FRAMES_DIR FIRST LAST X Y WIDTH HEIGHT\n");
    return 2;
  }
  const auto shot = readPng(argv[1]);
  const Picture picture{std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]),
                        std::atoi(argv[8])};
  if (!shot || picture.x < 0 || picture.y < 0 || picture.x + picture.width > shot->width ||
      picture.y + picture.height > shot->height) {
    std::fprintf(stderr, "can't read %s, or the picture lies outside it\n", argv[1]);
    return 2;
  }
  const std::vector<int> seen = shotColumn(*shot, picture);
  int best = -1;
  long bestDistance = -1;
  std::vector<int> screen;
  for (int number = std::atoi(argv[3]); number <= std::atoi(argv[4]); ++number) {
    const auto frame = readPng(frameFile(argv[2], number));
    if (!frame || frame->width != kScreenWidth || frame->height != kScreenHeight) {
      std::fprintf(stderr, "can't read %s\n", frameFile(argv[2], number).c_str());
      return 2;
    }
    const std::vector<int> column = screenColumn(*frame);
    const long d = distance(seen, column, picture);
    if (bestDistance < 0 || d < bestDistance) {
      best = number;
      bestDistance = d;
      screen = column;
    }
  }
  // Not one of the frames: the rows would be read against the wrong greys.
  const double meanDistance = static_cast<double>(bestDistance) / picture.height;
  if (best < 0 || meanDistance > kMatchingDistance) {
    std::fprintf(stderr,
                 "the screenshot shows none of the frames (closest %d, %.1f greys off a row)\n",
                 best, meanDistance);
    return 1;
  }
  std::vector<int> bandOfRow;
  std::vector<Band> bands = bandsOf(screen, bandOfRow);
  int pure = 0;
  for (int y = 0; y < picture.height; ++y) {
    const int above = picture.screenRowAbove(y);
    if (assign(seen[y], above, std::min(above + 1, kScreenHeight - 1), bandOfRow, bands)) ++pure;
  }

  // The first and last bands are cut by the picture's edges.
  const double rowHeight = static_cast<double>(picture.height) / kScreenHeight;
  int measured = 0;
  double lowest = 1e9;
  double highest = -1e9;
  double thinnest = 1e9;
  for (size_t b = 1; b + 1 < bands.size(); ++b) {
    if (!bands[b].measured) continue;
    ++measured;
    const double error = bands[b].height - rowHeight * (bands[b].last - bands[b].first + 1);
    lowest = std::min(lowest, error);
    highest = std::max(highest, error);
    thinnest = std::min(thinnest, bands[b].height);
  }
  std::fprintf(stderr, "frame %d matched %.1f greys off a row on average\n", best, meanDistance);
  std::printf("frame %d bands %zu measured %d height-error %.3f %.3f thinnest %.3f pure %.3f\n",
              best, bands.size() >= 2 ? bands.size() - 2 : 0, measured, lowest, highest, thinnest,
              static_cast<double>(pure) / picture.height);
  return 0;
}
