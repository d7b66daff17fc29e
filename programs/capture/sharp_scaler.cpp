/*
 * Scales a screen image into the picture area of a frame whose remainder is black, as RGB or
 * straight to YUV. The constructor fixes the geometry and both scale() calls only read it; what
 * changes lives in the caller's Scratch and frame. Borders are written only when a frame's size
 * differs, so a frame and a Scratch reused between calls must stay with the same geometry.
 */
#include "programs/capture/sharp_scaler.h"

namespace capture {

SharpScaler::SharpScaler(int sourceWidth, int sourceHeight, int width, int height)
    : picture_(
          scale::layoutPicture(scale::ScaleMode::Sharp, width, height, sourceWidth, sourceHeight)),
      layout_{width, height, picture_.x, picture_.y, picture_.width, picture_.height},
      converted_(
          blockAligned({picture_.x, picture_.y, picture_.width, picture_.height}, width, height)),
      sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight) {}

void SharpScaler::scale(const headless::Image& in, RgbFrame& out, Scratch& scratch) const {
  const size_t bytes = static_cast<size_t>(layout_.width) * layout_.height * 3;
  if (out.width != layout_.width || out.height != layout_.height || out.rgb.size() != bytes) {
    // The borders are black once and for all: only the picture is redrawn.
    out.width = layout_.width;
    out.height = layout_.height;
    out.rgb.assign(bytes, 0);
  }
  prepare(scratch);
  if (scratch.picture.empty()) {
    scratch.picture.resize(static_cast<size_t>(picture_.width) * picture_.height);
  }
  scratch.scaler.scale(in.pixels, in.width, scratch.picture.data(), picture_.width);
  for (int y = 0; y < picture_.height; ++y) {
    const uint32_t* row = scratch.picture.data() + static_cast<size_t>(y) * picture_.width;
    uint8_t* target =
        out.rgb.data() + (static_cast<size_t>(picture_.y + y) * layout_.width + picture_.x) * 3;
    unpackRgb(row, static_cast<size_t>(picture_.width), in.redHigh, target);
  }
}

void SharpScaler::scale(const headless::Image& in, ColourMatrix matrix, YuvFrame& out,
                        Scratch& scratch) const {
  if (out.width != layout_.width || out.height != layout_.height) {
    prepareYuvFrame(layout_.width, layout_.height, converted_, out);
  }
  prepare(scratch);
  const auto width = static_cast<size_t>(converted_.width);
  if (scratch.rows.empty()) {
    // Where the blocks reach past the picture, its rows and columns are
    // black, and stay so: the scaler writes only the picture.
    scratch.rows.assign(3 * width, 0);
  }
  // The buffer holds three rows: 0 and 1 take the scaled pair, and the third is never drawn on, so
  // it serves for each row outside the picture.
  const uint32_t* const black = scratch.rows.data() + 2 * width;
  // Either 0 or 1: a picture at x = 5 has blocks from 4, so the inset is 1 and column 4 of the
  // frame stays black.
  const int inset = picture_.x - converted_.left;
  for (int y = converted_.top; y < converted_.top + converted_.height; y += 2) {
    const uint32_t* pair[2];
    for (int row = 0; row < 2; ++row) {
      // With picture_.y = 3 the blocks start at y = 2, so the first pair has picture rows -1 and
      // 0: black, then the first scaled row.
      const int pictureRow = y + row - picture_.y;
      if (pictureRow < 0 || pictureRow >= picture_.height) {
        pair[row] = black;
        continue;
      }
      uint32_t* scaled = scratch.rows.data() + row * width;
      scratch.scaler.scaleRow(in.pixels, in.width, pictureRow, scaled + inset);
      pair[row] = scaled;
    }
    convertRowPair(matrix, in.redHigh, pair[0], pair[1], converted_.width, converted_.left, y, out);
  }
}

void SharpScaler::prepare(Scratch& scratch) const {
  if (scratch.prepared) return;
  scratch.scaler.prepare(sourceWidth_, sourceHeight_, picture_);
  scratch.prepared = true;
}

}  // namespace capture
