#include "programs/capture/sharp_scaler.h"

namespace capture {

SharpScaler::SharpScaler(int sourceWidth, int sourceHeight, int width, int height)
    : picture_(
          scale::layoutPicture(scale::ScaleMode::Sharp, width, height, sourceWidth, sourceHeight)),
      layout_{width, height, picture_.x, picture_.y, picture_.width, picture_.height},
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
  if (!scratch.prepared) {
    scratch.scaler.prepare(sourceWidth_, sourceHeight_, picture_);
    scratch.picture.resize(static_cast<size_t>(picture_.width) * picture_.height);
    scratch.prepared = true;
  }
  scratch.scaler.scale(in.pixels, in.width, scratch.picture.data(), picture_.width);
  for (int y = 0; y < picture_.height; ++y) {
    const uint32_t* row = scratch.picture.data() + static_cast<size_t>(y) * picture_.width;
    uint8_t* target =
        out.rgb.data() + (static_cast<size_t>(picture_.y + y) * layout_.width + picture_.x) * 3;
    unpackRgb(row, static_cast<size_t>(picture_.width), in.redHigh, target);
  }
}

}  // namespace capture
