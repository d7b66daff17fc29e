/*
 * Collects thumbnails of selected frames during a show and lays them out as one labelled picture.
 * For each frame in turn isTurningPoint updates the record of state changes and decides; a chosen
 * frame goes to keep before the next is asked about, since keep may mark the following frame as
 * well. compose reads only what was kept.
 */
#include "programs/capture/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "platform/pixel.h"
#include "platform/soft/font.h"

namespace capture {
namespace {

using L = SheetLayout;

// Each thumbnail pixel is the mean of a `by` x `by` block.
RgbFrame shrink(const RgbFrame& image, int by) {
  RgbFrame small;
  // Whole division drops leftover columns and rows at the right and bottom: 800 x 600 shrunk by 7
  // gives 114 x 85.
  small.width = image.width / by;
  small.height = image.height / by;
  small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
  uint8_t* out = small.rgb.data();
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        // Half the divisor is added to round to nearest: with `by` 4, a sum of 40 gives 48 / 16 =
        // 3, not 2.
        int sum = 0;
        for (int dy = 0; dy < by; ++dy) {
          for (int dx = 0; dx < by; ++dx) sum += image.at(x * by + dx, y * by + dy)[channel];
        }
        *out++ = static_cast<uint8_t>((sum + by * by / 2) / (by * by));
      }
    }
  }
  return small;
}

uint32_t packed(const uint8_t* rgb) {
  return platform::rgbValue({rgb[0], rgb[1], rgb[2]});
}

}  // namespace

std::string frameLabel(int frame, int rate) {
  char label[64];
  std::snprintf(label, sizeof label, "%d  %.2f s", frame, static_cast<double>(frame) / rate);
  return label;
}

// Frames count from 1, so the zeros that lastStateChange_ and frameAfterFlash_ start with match
// none. A frame that qualifies in several ways is still one thumbnail.
bool ContactSheet::isTurningPoint(int frame, int scriptState) {
  if (scriptState != previousState_) lastStateChange_ = frame;
  previousState_ = scriptState;
  return frame == 1 || frame == lastStateChange_ || frame == frameAfterFlash_ ||
         frame == lastFrame_;
}

// Relies on isTurningPoint having just seen the same frame: a white change at frame 500 makes 501
// a turning point too.
void ContactSheet::keep(int frame, const RgbFrame& image) {
  // A state change that left the screen white was a flash; the frame after
  // it is where the new state first shows.
  if (frame == lastStateChange_ && image.allWhite()) frameAfterFlash_ = frame + 1;
  thumbnails_.push_back({frame, shrink(image, shrink_)});
}

std::vector<int> ContactSheet::frames() const {
  std::vector<int> frames;
  for (const auto& thumbnail : thumbnails_) frames.push_back(thumbnail.frame);
  return frames;
}

// The first thumbnail sets the cell size, so all must be equally large. Five of 200 x 150 make 4
// columns and 2 rows, 840 x 364 pixels; with none, an 8 x 8 background remains.
RgbFrame ContactSheet::compose() const {
  const int count = static_cast<int>(thumbnails_.size());
  const int columns = std::min(count, L::kColumns);
  const int rows = (count + L::kColumns - 1) / L::kColumns;
  const int cellWidth = thumbnails_.empty() ? 0 : thumbnails_[0].image.width;
  const int cellHeight = (thumbnails_.empty() ? 0 : thumbnails_[0].image.height) + L::kLabelHeight;
  const int width = L::kMargin + columns * (cellWidth + L::kMargin);
  const int height = L::kMargin + rows * (cellHeight + L::kMargin);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, L::kBackground);
  for (int cell = 0; cell < count; ++cell) drawCell(pixels, width, height, cell, thumbnails_[cell]);
  RgbFrame sheet;
  sheet.assign({width, height, pixels.data(), true});
  return sheet;
}

void ContactSheet::drawCell(std::vector<uint32_t>& pixels, int width, int height, int cell,
                            const Thumbnail& thumbnail) const {
  const RgbFrame& image = thumbnail.image;
  // Cells fill row by row: with 200 x 150 thumbnails, cell 5 is in column 1 of row 1, at left 216
  // and top 186.
  const int left = L::kMargin + (cell % L::kColumns) * (image.width + L::kMargin);
  const int top = L::kMargin + (cell / L::kColumns) * (image.height + L::kLabelHeight + L::kMargin);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      pixels[static_cast<size_t>(top + y) * width + left + x] = packed(image.at(x, y));
    }
  }
  soft::Font& font = soft::Font::builtIn();
  const int labelTop = top + image.height + (L::kLabelHeight - font.lineHeight()) / 2;
  font.draw(pixels.data(), width, width, height, left, labelTop,
            frameLabel(thumbnail.frame, rate_).c_str(), L::kLabelColour);
}

}  // namespace capture
