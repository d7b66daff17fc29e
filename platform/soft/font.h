// The caption font of the software back ends: a bold proportional sans font
// at a 16-pixel line, monochrome (no anti-aliasing), embedded in the binary
// as glyphs the build rendered (font_table.h). Measuring and drawing use the
// same advances, so a measured width is exactly the width drawn.
#pragma once

#include <cstdint>

namespace soft {

class Font {
 public:
  // The one font; unpacked on first use. Never fails: the glyphs are built in.
  static Font& builtIn();

  virtual ~Font() = default;

  // Sum of the advance widths of the text's glyphs, in pixels; 0 for "".
  virtual int measure(const char* text) = 0;

  // Height of a text line in pixels.
  virtual int lineHeight() = 0;

  // Draws the glyphs with the text's top-left corner at (x, y) into a 32-bit
  // pixel buffer of width x height pixels (rows `pitch` pixels apart), setting
  // each glyph pixel to `pixel` and leaving every other pixel as it is.
  // Anything outside the buffer is clipped. Returns the advance, as measure.
  virtual int draw(uint32_t* pixels, int pitch, int width, int height, int x, int y,
                   const char* text, uint32_t pixel) = 0;
};

}  // namespace soft
