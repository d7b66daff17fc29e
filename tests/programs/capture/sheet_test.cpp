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
constexpr int kThumbWidth = 800 / L::kShrink;
constexpr int kThumbHeight = 600 / L::kShrink;
constexpr int kCellHeight = kThumbHeight + L::kLabelHeight;

using SheetTest = CaptureTest;

struct Cell {
  std::string label;
  bool white;  // the frame of a flash
};

struct Sheet {
  int frames;
  std::vector<Cell> cells;
};

int cellLeft(int cell) {
  return L::kMargin + (cell % L::kColumns) * (kThumbWidth + L::kMargin);
}
int cellTop(int cell) {
  return L::kMargin + (cell / L::kColumns) * (kCellHeight + L::kMargin);
}

bool thumbnailAllWhite(const PngImage& sheet, int cell) {
  for (int y = 0; y < kThumbHeight; ++y) {
    for (int x = 0; x < kThumbWidth; ++x) {
      if (sheet.at(cellLeft(cell) + x, cellTop(cell) + y) != 0xffffff) return false;
    }
  }
  return true;
}

// Pixels of the cell's label strip that differ from the text drawn alone.
int labelDifferences(const PngImage& sheet, int cell, const std::string& text) {
  std::vector<uint32_t> expected(static_cast<size_t>(kThumbWidth) * L::kLabelHeight,
                                 L::kBackground);
  soft::Font& font = soft::Font::builtIn();
  font.draw(expected.data(), kThumbWidth, kThumbWidth, L::kLabelHeight, 0,
            (L::kLabelHeight - font.lineHeight()) / 2, text.c_str(), L::kLabelColour);
  int differing = 0;
  for (int y = 0; y < L::kLabelHeight; ++y) {
    for (int x = 0; x < kThumbWidth; ++x) {
      const uint32_t shown = sheet.at(cellLeft(cell) + x, cellTop(cell) + kThumbHeight + y);
      differing += shown != expected[static_cast<size_t>(y) * kThumbWidth + x];
    }
  }
  return differing;
}

TEST_F(SheetTest, ItHoldsTheTurningPointsUpToTheLastFrameLabelledWithFrameAndTime) {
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
    const PngImage sheet = readPng(file);
    ASSERT_TRUE(sheet.loaded);
    const int cells = static_cast<int>(expected.cells.size());
    const int columns = std::min(cells, L::kColumns);
    const int rows = (cells + L::kColumns - 1) / L::kColumns;
    ASSERT_EQ(sheet.width, L::kMargin + columns * (kThumbWidth + L::kMargin));
    ASSERT_EQ(sheet.height, L::kMargin + rows * (kCellHeight + L::kMargin));
    for (int cell = 0; cell < cells; ++cell) {
      SCOPED_TRACE(expected.cells[cell].label);
      EXPECT_EQ(thumbnailAllWhite(sheet, cell), expected.cells[cell].white);
      EXPECT_EQ(labelDifferences(sheet, cell, expected.cells[cell].label), 0);
    }
  }
}

}  // namespace
}  // namespace capture_test
