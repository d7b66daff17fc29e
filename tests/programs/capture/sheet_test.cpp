// The contact sheet: a grid of the turning points up to the last frame, each
// labelled with its frame number and time.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/soft/font.h"
#include "programs/capture/contact_sheet.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

using L = capture::SheetLayout;

// Where the cells lie on a sheet whose thumbnails are the frame shrunk
// `shrink` times.
struct Grid {
  // The sizes are integer divisions of the 800 x 600 frame, so a shrink of 2 gives thumbnails of
  // 400 x 300.
  int shrink = L::kDefaultShrink;
  int thumbWidth() const { return 800 / shrink; }
  int thumbHeight() const { return 600 / shrink; }
  int cellHeight() const { return thumbHeight() + L::kLabelHeight; }
  // Cells are numbered from 0, left to right and then down. The column is the remainder and the
  // row the quotient, so cell kColumns is back at the left margin, one row lower. The leading
  // kMargin is the sheet's outer border.
  int cellLeft(int cell) const {
    return L::kMargin + (cell % L::kColumns) * (thumbWidth() + L::kMargin);
  }
  int cellTop(int cell) const {
    return L::kMargin + (cell / L::kColumns) * (cellHeight() + L::kMargin);
  }
};

using SheetTest = CaptureTest;

// What one cell must show: the exact text of its label, and whether every thumbnail pixel is pure
// white.
struct Cell {
  std::string label;
  bool white;  // the frame of a flash
};

// One expected sheet: the value given to --frames, and the cells in the order the sheet numbers
// them.
struct Sheet {
  int frames;
  std::vector<Cell> cells;
};

// Stops at the first pixel that is not 0xffffff, so true needs a wholly white thumbnail, while a
// single pixel of another colour is enough for false.
bool thumbnailAllWhite(const PngImage& sheet, const Grid& grid, int cell) {
  for (int y = 0; y < grid.thumbHeight(); ++y) {
    for (int x = 0; x < grid.thumbWidth(); ++x) {
      if (sheet.at(grid.cellLeft(cell) + x, grid.cellTop(cell) + y) != 0xffffff) return false;
    }
  }
  return true;
}

// Pixels of the cell's label strip that differ from the text drawn alone.
int labelDifferences(const PngImage& sheet, const Grid& grid, int cell, const std::string& text) {
  const int width = grid.thumbWidth();
  std::vector<uint32_t> expected(static_cast<size_t>(width) * L::kLabelHeight, L::kBackground);
  soft::Font& font = soft::Font::builtIn();
  // The text starts at the strip's left edge and is centred vertically by the font's line height.
  // Drawing with the built-in font on the background colour allows an exact comparison, so stray
  // pixels beside the text count as well.
  font.draw(expected.data(), width, width, L::kLabelHeight, 0,
            (L::kLabelHeight - font.lineHeight()) / 2, text.c_str(), L::kLabelColour);
  int differing = 0;
  for (int y = 0; y < L::kLabelHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t shown =
          sheet.at(grid.cellLeft(cell) + x, grid.cellTop(cell) + grid.thumbHeight() + y);
      differing += shown != expected[static_cast<size_t>(y) * width + x];
    }
  }
  return differing;
}

// The sheet's layout and its labels.
void expectSheet(const PngImage& sheet, const Grid& grid, const Sheet& expected) {
  // A failed ASSERT leaves only this function, not the test that called it. It still keeps the
  // pixel loops below from reading an image that did not load or has another size.
  ASSERT_TRUE(sheet.loaded);
  const int cells = static_cast<int>(expected.cells.size());
  const int columns = std::min(cells, L::kColumns);
  // Rounds up: kColumns cells make one row, and one cell more makes two. With fewer cells than
  // kColumns there is one row, and the sheet is only as wide as its cells need.
  const int rows = (cells + L::kColumns - 1) / L::kColumns;
  ASSERT_EQ(sheet.width, L::kMargin + columns * (grid.thumbWidth() + L::kMargin));
  ASSERT_EQ(sheet.height, L::kMargin + rows * (grid.cellHeight() + L::kMargin));
  for (int cell = 0; cell < cells; ++cell) {
    SCOPED_TRACE(expected.cells[cell].label);
    EXPECT_EQ(thumbnailAllWhite(sheet, grid, cell), expected.cells[cell].white);
    EXPECT_EQ(labelDifferences(sheet, grid, cell, expected.cells[cell].label), 0);
  }
}

TEST_F(SheetTest, ItHoldsTheTurningPointsUpToTheLastFrameLabelledWithFrameAndTime) {
  // The times are the frame number over 60, to two decimals: 714 / 60 = 11.90 and 715 / 60 =
  // 11.92. The last frame gets a cell even if it is no turning point, as 716 does here but not in
  // the longer run. In a run of one frame, first and last share a cell.
  const std::vector<Sheet> sheets = {
      {1, {{"1  0.02 s", false}}},
      {10, {{"1  0.02 s", false}, {"10  0.17 s", false}}},
      {716,
       {{"1  0.02 s", false},
        {"714  11.90 s", true},
        {"715  11.92 s", false},
        {"716  11.93 s", false}}},
      {6300,
       {{"1  0.02 s", false},
        {"714  11.90 s", true},
        {"715  11.92 s", false},
        {"2699  44.98 s", true},
        {"2700  45.00 s", false},
        {"4201  70.02 s", true},
        {"4202  70.03 s", false},
        {"5401  90.02 s", false},
        {"6201  103.35 s", false},
        {"6300  105.00 s", false}}},
  };
  for (const auto& expected : sheets) {
    SCOPED_TRACE(std::to_string(expected.frames) + " frames");
    const auto file = output("sheet.png");
    const auto run = runCapture(
        {"--dir", mediaDir(), "--frames", std::to_string(expected.frames), "--sheet", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSheet(readPng(file), Grid{}, expected);
  }
}

TEST_F(SheetTest, LargerThumbnailsAreEachBlockOfTheFrameAveraged) {
  const Sheet expected = {716,
                          {{"1  0.02 s", false},
                           {"714  11.90 s", true},
                           {"715  11.92 s", false},
                           {"716  11.93 s", false}}};
  const auto file = output("sheet.png");
  const auto png = output("png");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "716", "--sheet", file,
                               "--sheet-shrink", "2", "--png", png, "--at", "715"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Grid grid{2};
  const PngImage sheet = readPng(file);
  expectSheet(sheet, grid, expected);
  // Frame 715's thumbnail: each pixel the rounded mean of a 2 x 2 block.
  const PngImage frame = readPng(png / "frame-000715.png");
  ASSERT_TRUE(frame.loaded);
  int differing = 0;
  // Cell 2 is frame 715, as cells count from 0.
  for (int y = 0; y < grid.thumbHeight(); ++y) {
    for (int x = 0; x < grid.thumbWidth(); ++x) {
      uint32_t mean = 0;
      for (int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        // d runs over the block's pixels (0,0), (1,0), (0,1) and (1,1). Each channel is summed
        // apart, so no carry reaches its neighbour.
        for (int d = 0; d < 4; ++d) sum += (frame.at(2 * x + d % 2, 2 * y + d / 2) >> shift) & 0xff;
        // Adding 2 before dividing by 4 rounds halves up: a sum of 10 gives 3, a sum of 9 gives 2.
        mean |= ((sum + 2) / 4) << shift;
      }
      differing += sheet.at(grid.cellLeft(2) + x, grid.cellTop(2) + y) != mean;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace capture_test
