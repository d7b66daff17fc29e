#include "platform/soft/font_table.h"

namespace soft {

GlyphBitmap tableGlyph(unsigned char code) {
  const FontTableEntry& entry = kFontTable[code];
  GlyphBitmap glyph;
  glyph.advance = entry.advance;
  glyph.left = entry.left;
  glyph.top = entry.top;
  glyph.width = entry.width;
  glyph.rows = entry.rows;
  const size_t pixels = static_cast<size_t>(entry.width) * entry.rows;
  glyph.ink.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const size_t bit = entry.inkBit + i;
    // A table that ends early leaves the rest of the glyph blank.
    if (bit / 8 < kFontTableInkBytes) glyph.ink[i] = (kFontTableInk[bit / 8] >> (7 - bit % 8)) & 1;
  }
  return glyph;
}

}  // namespace soft
