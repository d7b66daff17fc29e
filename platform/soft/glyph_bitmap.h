// One byte's glyph of the caption font as drawn: its integer advance and its
// ink, one byte per pixel, placed relative to the pen on the top of the line
// box. The build renders every glyph with FreeType (font_raster.h) into a
// table the programs embed (font_table.h); both speak this form.
#pragma once

#include <cstdint>
#include <vector>

namespace soft {

// The line box of a desktop system font: 16 pixels from the top of the
// ascender to the bottom of the descender.
constexpr int kFontLineHeight = 16;

struct GlyphBitmap {
  int advance = 0;
  int left = 0;  // ink's first column, from the pen
  int top = 0;   // ink's first row, from the top of the line box
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> ink;  // width * rows; nonzero where the glyph is set

  bool operator==(const GlyphBitmap&) const = default;
};

}  // namespace soft
