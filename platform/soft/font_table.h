// The caption font as the programs embed it: every glyph rendered at build
// time (font_tool/ writes the table from the TrueType file with FreeType), so
// no program needs a font file or a rasteriser when it runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/soft/glyph_bitmap.h"

namespace soft {

// One glyph's place in the table: its metrics and where its ink bits start.
struct FontTableEntry {
  int16_t advance;
  int16_t left;
  int16_t top;
  uint8_t width;
  uint8_t rows;
  uint32_t inkBit;  // the first of width * rows bits, row by row, most significant bit first
};

// Defined by the generated table.
extern const FontTableEntry kFontTable[256];
extern const uint8_t kFontTableInk[];
extern const size_t kFontTableInkBytes;

// The table's glyph of `code`, as GlyphBitmap holds it.
GlyphBitmap tableGlyph(unsigned char code);

}  // namespace soft
