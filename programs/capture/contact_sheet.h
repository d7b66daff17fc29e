// One picture of the show's turning points: the first frame, every frame
// where the script moves to another state, the frame after each white flash,
// and the last frame, as labelled thumbnails in a grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/capture/rgb_frame.h"

namespace capture {

struct SheetLayout {
  // Thumbnails are the frame shrunk this many times each way: by default a
  // quarter (200 x 150), up to the frame's own size.
  static constexpr int kDefaultShrink = 4;
  static constexpr int kLargestShrink = 8;
  static constexpr int kColumns = 4;
  static constexpr int kMargin = 8;  // around and between the cells
  static constexpr int kLabelHeight = 20;
  static constexpr uint32_t kBackground = 0x202020;
  static constexpr uint32_t kLabelColour = 0xffffff;
};

class ContactSheet {
 public:
  ContactSheet(int lastFrame, int rate, int shrink = SheetLayout::kDefaultShrink)
      : lastFrame_(lastFrame), rate_(rate), shrink_(shrink) {}

  // Sees every frame in order, with the script state the frame ended in.
  // True for a turning point, whose image then goes to keep.
  bool isTurningPoint(int frame, int scriptState);
  void keep(int frame, const RgbFrame& image);

  // The frames kept so far, in order.
  std::vector<int> frames() const;
  // The grid of thumbnails with their labels.
  RgbFrame compose() const;

 private:
  struct Thumbnail {
    int frame = 0;
    RgbFrame image;
  };

  void drawCell(std::vector<uint32_t>& pixels, int width, int height, int cell,
                const Thumbnail& thumbnail) const;

  int lastFrame_;
  int rate_;
  int shrink_;
  int previousState_ = 0;
  int lastStateChange_ = 0;
  int frameAfterFlash_ = 0;
  std::vector<Thumbnail> thumbnails_;
};

// "714  11.90 s": the frame number and its time at `rate` frames a second.
std::string frameLabel(int frame, int rate);

}  // namespace capture
